// The stand-in patient-database program in the test's maker folder, and the test it received.
#pragma once

#include "DtbTest.h"
#include "core/Archive.h"
#include "core/MemFile.h"

#include "DocFixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The program at 'program' (the host path of "C:\Kelm\KelmDtb"), answering as 'options' say.
inline void InstallFakeDatabase(const std::string& program, const std::string& options)
{
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    std::filesystem::copy_file(FAKE_KELMDTB, program, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(program + ".options") << options;
}

// The test the program received last; null when none came.
inline std::unique_ptr<CDtbTest> ReceivedTest(const std::string& program)
{
    const std::vector<BYTE> received = ReadBytes(program + ".received");
    if (received.empty())
        return nullptr;
    CMemFile file(const_cast<BYTE*>(received.data()), UINT(received.size()));
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    return std::unique_ptr<CDtbTest>(dynamic_cast<CDtbTest*>(object));
}
