#include "TombelTestSupport.h"

#include "TombelSlot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace TombelTest {

void InstallCardiax(const std::vector<std::string>& script, const std::vector<std::pair<std::string, std::string>>& reports)
{
    // An earlier log goes with the folder, so CardiaxLog cannot return lines of a previous run.
    RemoveCardiax();
    fs::create_directories(CardiaxFolder());
    fs::copy_file(FAKE_CARDIAX, CardiaxProgram(), fs::copy_options::overwrite_existing);
    std::ofstream out(CardiaxProgram() + ".script");
    for (const std::string& line : script)
        out << line << '\n';
    for (const auto& [name, text] : reports)
        std::ofstream(CardiaxFolder() + "/" + name, std::ios::binary) << text;
}

void RemoveCardiax()
{
    fs::remove_all(CardiaxFolder());
}

std::vector<std::string> CardiaxLog()
{
    // A missing log leaves the stream failed, so the loop ends at once and the result is empty.
    std::ifstream in(CardiaxProgram() + ".log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool CardiaxLogHas(const std::string& line)
{
    for (const std::string& l : CardiaxLog())
        if (l == line)
            return true;
    return false;
}

std::string Report(int heartRate, const std::string& qdIII, const std::string& raI, const std::string& rdI)
{
    std::ostringstream text;
    text << "[Globals]\r\nHR=" << heartRate << " /min\r\nPd=104 ms\r\nPQ=160 ms\r\nQRS=92 ms\r\nQT=380 ms\r\n"
         << "QTc=404 ms\r\nP ax=60 deg\r\nQRS ax=-24 deg\r\nT ax=51 deg\r\n[Params]\r\n"
         << "        I     II    III   aVR   aVL   aVF   V1    V2    V3    V4    V5    V6\r\n";
    for (int wave = 0; wave < CTombelSlot::WaveCount; ++wave) {
        const std::string key = std::string(CTombelSlot::WaveNames[wave]) + "=";
        std::string first = wave == 4 ? raI : wave == 5 ? rdI : "-";
        char line[128];
        std::snprintf(line, sizeof line, "%-4s%5s %5s %5s %5s %5s %5s %5s %5s %5s %5s %5s %5s ms\r\n", key.c_str(),
                      first.c_str(), "-", wave == 3 ? qdIII.c_str() : "-", "-", "-", "-", "-", "-", "-", "-", "-", "-");
        text << line;
    }
    return text.str();
}

void CFakeVamber::StartTest(HWND tombel, const std::vector<WORD>& slotWords)
{
    // Messages posted to one window keep their order, so the window's handle arrives before the
    // start.
    Post(tombel, TOMBEL_MAIN_WND, Handle());
    Post(tombel, TOMBEL_START, Handle());
    for (size_t i = 0; i < slotWords.size(); ++i)
        Post(tombel, TOMBEL_SLOT_0 + WPARAM(i), slotWords[i]);
}

} // namespace TombelTest
