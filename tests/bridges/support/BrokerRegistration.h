// The user's class registration of the ECG system's event broker, as the ECG system's installation
// leaves it: the program that serves the broker.
#pragma once

#include "EventBrokerRecords.h"

#include "core/Registry.h"
#include "core/String.h"

#include <gtest/gtest.h>

inline void RegisterEventBroker(const CString& program)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, EventBroker::ServerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.GetString()),
                  DWORD(program.GetLength() + 1));
    RegCloseKey(key);
}
