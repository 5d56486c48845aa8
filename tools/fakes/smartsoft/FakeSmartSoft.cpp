// Stand-in for the SmartSoft ECG program. Started as
//   fake_smartsoft <script>
// it finds the window of class "TFormWM" and copies each datum of the script to it with
// WM_COPYDATA, in order, waiting for each to be handled. A script line is
//   <code> <hex bytes>      e.g. "777 78009600" (an empty datum: the code alone)
// Ends with 0 when every datum was handled, 2 when there is no such window, 3 when a copy failed.
#include "BridgeMessages.h"

#include "ipc/Bus.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kCopyBoundMs = 10000;

std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(BYTE(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    HWND pelvar = FindWindow(BridgeMessages::PelvarClass, nullptr);
    if (!pelvar)
        return 2;
    std::ifstream script(argv[1]);
    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        ULONG_PTR code = 0;
        std::string hex;
        if (!(words >> code))
            continue;
        words >> hex;
        std::vector<BYTE> bytes = FromHex(hex);
        COPYDATASTRUCT data{code, DWORD(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
        DWORD_PTR result = 0;
        if (!SendMessageTimeout(pelvar, WM_COPYDATA, 0, LPARAM(&data), SMTO_NORMAL, kCopyBoundMs, &result))
            return 3;
    }
    return 0;
}
