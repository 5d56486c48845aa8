# vamber_precompile_headers(<target> [TESTS])
#
# Precompiles the headers that nearly every unit of a target includes, directly or through the
# platform layer's window and drawing classes: the standard library's, Qt's and the platform's,
# and GoogleTest's for a test program. Parsing them was most of a unit's compile time. Each target
# builds its own, because the targets differ in their definitions.
set(VAMBER_PCH_HEADERS
  <algorithm> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory>
  <mutex> <string> <vector>
  <QImage> <QPainter> <QRegion> <QString> <QWidget>
  <core/String.h> <core/Types.h> <core/Object.h> <core/Array.h> <core/Clock.h> <core/DateTime.h>
  <core/Exceptions.h> <ui/Wnd.h> <ui/Dialog.h> <ui/DC.h> <ui/MessageBox.h>)

function(vamber_precompile_headers target)
  cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
  set(headers ${VAMBER_PCH_HEADERS})
  if(P_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
