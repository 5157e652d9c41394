#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// Switching between the normal and the dark window style. The normal style is
// the one active at program start; the dark one is, until a program names
// another, the same. "Windows10 Dark" is Qt's Fusion style with a dark palette.
namespace qv {

QString DarkStyleDefaultName(); // "Windows10 Dark"

void SetDarkStyleName(const QString &name);
// Switches when the active style's name differs (letter case ignored); an unknown
// style name is reported in an error box and the result is false.
bool SetDarkMode(bool dark);
QString ActiveStyleName();

// The desktop's appearance setting asks for dark windows.
bool SystemUsesDarkMode();
void FollowSystemMode();

// With the normal style active the given default, else the active style's colour.
QColor StyledColor(QPalette::ColorRole role, const QColor &defaultColor);
QColor StyledFontColor(const QColor &defaultColor);
QColor StyledSystemColor(QPalette::ColorRole role);

// 0-255: 0 for equal values, 255 when exactly one is a system colour (a value of
// 0x1000000 or more), else the rounded root of the mean squared difference of
// the red, green and blue bytes (0x00BBGGRR).
int ColorDistance(quint32 a, quint32 b);
int ColorDistance(const QColor &a, const QColor &b);

QPalette DarkPalette();

} // namespace qv
