// Stand-in for a program that a bridge starts (Vamber for Pelvar). It appends what it was given to
// "<program>.log" beside itself and ends:
//   args <argument> <argument> ...
//   folder <current folder>
//   show <show state>
// and copies the patient file it is given, as it finds it at its start, to "<program>.patient"
// (nothing when there is none): as "Kestrow.exe" the ECG patient file "C:\KELM\ECGCCPAT.TXT" that
// Vamber writes for the ECG system, else "C:\Kelm\SmartFile.txt" as Vamber reads it from Pelvar.
#include "SmartFile.h"

#include "core/Paths.h"
#include "ipc/Process.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const bool kestrow = std::filesystem::path(program).filename() == "Kestrow.exe";
    std::ifstream patient(Paths::ToHost(kestrow ? "C:\\KELM\\ECGCCPAT.TXT" : CSmartFile::Path), std::ios::binary);
    if (patient) {
        std::string bytes((std::istreambuf_iterator<char>(patient)), {});
        std::ofstream(program + ".patient", std::ios::binary) << bytes;
    }
    // The log last: a test that sees it finds the copy complete.
    std::ofstream log(program + ".log", std::ios::app);
    log << "args";
    for (int i = 1; i < argc; ++i)
        log << ' ' << argv[i];
    log << "\nfolder " << std::filesystem::current_path().string() << "\nshow " << ProgramStart::ShowCommand()
        << std::endl;
    return 0;
}
