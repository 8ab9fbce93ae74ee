#pragma once
// The application profile: small settings by section and entry. In an application that opts in it
// is kept in the settings store under "Software\\Ombrevik\\Tarnwick\\SECTION"; otherwise (the
// plug-in) it lives for the process only. Texts are REG_SZ values, numbers REG_DWORD; a value of
// the other type reads as the fallback.
#include <string>

namespace AppProfile {

// Keeps the profile in the settings store (true) or in the process only (false, the default).
void UseSettingsStore(bool use);

std::string GetString(const std::string& section, const std::string& entry, const std::string& fallback);
int GetInt(const std::string& section, const std::string& entry, int fallback);
bool WriteString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteInt(const std::string& section, const std::string& entry, int value);

}  // namespace AppProfile
