#pragma once
// The program's version: part of the window caption and of the settings file's header.
inline constexpr char kAppVersion[] = "1.1.2";
