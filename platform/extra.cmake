# Device libraries of the platform layer: hidapi on hidraw for HID devices, libftdi1 (with libusb)
# for FTDI devices.
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBFTDI1 REQUIRED IMPORTED_TARGET libftdi1)
target_link_libraries(platform PRIVATE PkgConfig::HIDAPI PkgConfig::LIBFTDI1)
