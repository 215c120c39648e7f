#pragma once
// The program's version, CMake's PROJECT_VERSION: part of the window caption, of the settings file's
// header and of the tools' --version.
inline constexpr char kAppVersion[] = PELMORA_VERSION;
