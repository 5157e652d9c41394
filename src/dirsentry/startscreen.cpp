/*
 * Builds the borderless start screen: a blue panel with the logo, the name in large bold type, a
 * tagline and an empty version line. ShowMsg fills in the version, resizes the window, centres it
 * on the primary screen and shows it.
 */
#include "startscreen.h"

#include "dirsentryicons.h"
#include "foundation/translate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TStartScreen::TStartScreen(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StartScreen"));
    // Showing the window does not take focus from whatever window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The Window colour set below is painted only when auto-fill is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1c, 0x4f, 0x91));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto *logo = new QLabel;
    logo->setPixmap(DirsentryIcons::Logo(96));
    auto *name = new QLabel(QStringLiteral("Dirsentry"));
    QFont big = name->font();
    // Doubles the default point size for the name, for example 9 pt becomes 18 pt.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    auto *what = new QLabel(_("File change monitoring with direct backup"));
    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("laVersion"));
    auto *text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(name);
    text->addWidget(what);
    text->addWidget(m_version);
    text->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 32, 24);
    layout->addWidget(logo);
    layout->addSpacing(16);
    layout->addLayout(text);
}

void TStartScreen::ShowMsg(const QString &versInfo)
{
    m_version->setText(versInfo);
    adjustSize();
    // Centred in the primary screen's available area. Without a primary screen the window shows at
    // its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}
