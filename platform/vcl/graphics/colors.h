/*
 * Defines TColor as a signed 32-bit integer in 0x00BBGGRR order, so red is the low byte (clRed is
 * 0x0000FF, clBlue 0xFF0000). System colours set the top bit over their index, which makes them
 * negative as TColor. clNone and clDefault both lie above 0xFFFFFF, so neither equals a plain
 * colour. Inline helpers build a colour from bytes and split it again.
 */
#pragma once
// Colours as the Windows integers 0x00BBGGRR; system colours are 0x80000000 plus
// the system colour index and resolve through one fixed classic palette.

#include <cstdint>

#include "platform/rtl/types.h"

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// These are aliases, so clLtGray equals clSilver and clDkGray equals clGray, and the two names in
// each pair cannot be told apart.
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;

constexpr TColor SystemColor(int Index)
{
    // The OR is done unsigned and then cast, which keeps the bit pattern: SystemColor(5) is
    // 0x80000005, a negative TColor.
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(Index));
}

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// No colour at all (a transparent brush or border).
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The plain 0x00BBGGRR value: system colours resolved; clNone and clDefault as black.
TColor ColorToRGB(TColor Color);
// Each Byte is promoted to int before shifting, so B << 16 cannot overflow. For example, RGB(0x12,
// 0x34, 0x56) is 0x563412.
inline TColor RGB(Byte R, Byte G, Byte B) { return static_cast<TColor>(R | (G << 8) | (B << 16)); }
// The masks ignore the high byte, so on a system colour they read bytes of its index rather than
// of the colour it resolves to: GetRValue(SystemColor(5)) is 5.
inline Byte GetRValue(TColor Color) { return static_cast<Byte>(Color & 0xFF); }
inline Byte GetGValue(TColor Color) { return static_cast<Byte>((Color >> 8) & 0xFF); }
inline Byte GetBValue(TColor Color) { return static_cast<Byte>((Color >> 16) & 0xFF); }
