#pragma once

#include <QIcon>

namespace qv {

// The viewer's tool-bar pictures, drawn at run time so they look the same with or
// without an icon theme.
class ViewerIcons {
public:
    enum Kind { Open, Update, Font, CodePage, Print, Delete, Search, PrevSection, NextSection, PrevError, NextError, Close };
    static QIcon icon(Kind kind);
};

} // namespace qv
