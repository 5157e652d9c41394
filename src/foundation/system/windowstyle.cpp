/*
 * Switches the application between a normal and a dark widget style, and answers colour questions
 * against whichever of the two is active. A single Styles record is filled lazily: it captures the
 * start-up style name and palette the first time it is touched while a QApplication exists.
 * SetDarkMode picks the dark or the normal name and hands it to applyStyle. applyStyle installs
 * either Fusion with DarkPalette for the built-in dark name, or the matching QStyleFactory style.
 * The colour helpers read the application palette only once a non-normal style is active, and
 * ColorDistance compares packed 0x00BBGGRR values.
 */
#include "windowstyle.h"

#include "foundation/dialoglayer.h"
#include "foundation/translate.h"
#include "systemenvironment.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace qv {
namespace {

// Process-wide style state; every comparison of these names ignores letter case.
struct Styles {
    bool initialised = false;
    QString normal;
    QString dark;
    QString active;
    QPalette normalPalette;
};

Styles &styles()
{
    static Styles s;
    // Captured only when the core application is a QApplication. Before that, or in a program with
    // only a QCoreApplication, the record stays empty and each later call tries again.
    if (!s.initialised && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        s.initialised = true;
        s.normal = QApplication::style()->name();
        // A dark name set through SetDarkStyleName before initialisation survives. Otherwise dark
        // equals normal, so dark mode changes nothing until a name is set.
        s.dark = s.dark.isEmpty() ? s.normal : s.dark;
        s.active = s.normal;
        s.normalPalette = QApplication::palette();
    }
    return s;
}

// Returns the spelling QStyleFactory itself uses, matched without regard to case; an empty result
// means no such style exists.
QString factoryKey(const QString &name)
{
    const QStringList keys = QStyleFactory::keys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return QString();
}

bool applyStyle(const QString &name)
{
    Styles &s = styles();
    // The built-in dark name is no factory key, so it is handled before the lookup.
    if (name.compare(DarkStyleDefaultName(), Qt::CaseInsensitive) == 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
        return true;
    }
    const QString key = factoryKey(name);
    if (key.isEmpty()) {
        // After the report the current style and palette stay as they were.
        Dialogs()->message(DialogLayer::Error, QCoreApplication::applicationName(),
                           _("Style '%1' not found").arg(name), DialogLayer::Ok, DialogLayer::ResultOk);
        return false;
    }
    QApplication::setStyle(QStyleFactory::create(key));
    // Going back to the normal style restores the palette captured at start-up, including any
    // custom one. Any other style gets its own standard palette, which also replaces a dark
    // palette left from before.
    QApplication::setPalette(name.compare(s.normal, Qt::CaseInsensitive) == 0
                                 ? s.normalPalette
                                 : QApplication::style()->standardPalette());
    return true;
}

} // namespace

QString DarkStyleDefaultName()
{
    return QStringLiteral("Windows10 Dark");
}

void SetDarkStyleName(const QString &name)
{
    styles().dark = name;
}

bool SetDarkMode(bool dark)
{
    Styles &s = styles();
    if (!s.initialised)
        return false; // no windows to style
    const QString wanted = dark ? s.dark : s.normal;
    // When the name is already active nothing is re-applied: no error box and no palette reset.
    // For example, while dark equals normal, SetDarkMode(true) does nothing.
    if (wanted.compare(s.active, Qt::CaseInsensitive) == 0)
        return true;
    if (!applyStyle(wanted))
        return false;
    // The active name changes only after a successful apply, so after a failed switch it still
    // names the style on screen.
    s.active = wanted;
    return true;
}

QString ActiveStyleName()
{
    return styles().active;
}

bool SystemUsesDarkMode()
{
    return SystemEnv()->prefersDarkAppearance();
}

void FollowSystemMode()
{
    SetDarkMode(SystemUsesDarkMode());
}

QColor StyledColor(QPalette::ColorRole role, const QColor &defaultColor)
{
    const Styles &s = styles();
    // Before initialisation, or with the normal style on, the caller's colour wins. A custom font
    // colour therefore stays until a different style is active.
    if (!s.initialised || s.active.compare(s.normal, Qt::CaseInsensitive) == 0)
        return defaultColor;
    return QApplication::palette().color(role);
}

QColor StyledFontColor(const QColor &defaultColor)
{
    return StyledColor(QPalette::WindowText, defaultColor);
}

QColor StyledSystemColor(QPalette::ColorRole role)
{
    // An invalid colour until a QApplication has been captured.
    if (!styles().initialised)
        return QColor();
    return QApplication::palette().color(role);
}

int ColorDistance(quint32 a, quint32 b)
{
    if (a == b)
        return 0;
    const bool systemA = a >= 0x1000000;
    const bool systemB = b >= 0x1000000;
    if (systemA != systemB)
        return 255;
    double sum = 0;
    // Only the low three bytes are compared, so two different system colours with equal low bytes
    // give 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    // Example: 0x000000 against 0x0000FF. Only red differs, by 255, so the sum is 65025 and the
    // mean 21675; the root is about 147.2, giving 147.
    return int(std::lround(std::sqrt(sum / 3)));
}

int ColorDistance(const QColor &a, const QColor &b)
{
    auto value = [](const QColor &c) {
        // Red goes into the low byte to match the 0x00BBGGRR layout; alpha is dropped, so QColor
        // values never count as system colours.
        return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    };
    return ColorDistance(value(a), value(b));
}

QPalette DarkPalette()
{
    // The two-argument setColor calls set a role for every colour group. The Disabled overrides
    // come last so that those calls do not overwrite them.
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    const QColor disabledText(128, 128, 128);
    const QColor highlight(0, 120, 215);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(70, 70, 74));
    p.setColor(QPalette::Midlight, QColor(60, 60, 64));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(25, 25, 26));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(86, 156, 214));
    p.setColor(QPalette::LinkVisited, QColor(160, 120, 220));
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    return p;
}

} // namespace qv
