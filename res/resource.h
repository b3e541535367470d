#pragma once

// Resource and command ids, shared by the templates and the code.

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_QUELT_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDM_ABOUTBOX = 0x0010;

inline constexpr int IDC_RESISTANCE = 1000;
inline constexpr int IDC_TEMPERATURE = 1001;
inline constexpr int IDC_TO_TEMPERATURE = 1002;
inline constexpr int IDC_RESISTANCE_LABEL = 1005;
inline constexpr int IDC_TEMPERATURE_LABEL = 1006;
inline constexpr int IDC_TO_RESISTANCE = 1008;
inline constexpr int IDC_COPY_RESISTANCE = 1009;
inline constexpr int IDC_COPY_TEMPERATURE = 1010;

inline constexpr int kVersionRecordId = 1;
inline constexpr int kIconImageId = 1;
inline constexpr int kResourceLanguage = 2052;  // Chinese (PRC)
