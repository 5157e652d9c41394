#pragma once

#include "copyengine/efiltererror.h"
#include "copyengine/regexfinder.h"
#include "copyengine/wildcardmask.h"

#include <QString>
#include <QStringView>

#include <vector>

// Stored as integers 0, 1, 2 in settings and task files ("FilterMode").
enum TFilterMode { fmOff, fmInclude, fmExclude };

// Decides whether a file or folder name is selected: either a list of wildcard masks
// ("*.jpg|*.png", "!" negates an item, a leading "+" ANDs the items) or one regular
// expression found anywhere in the name; the mode includes or excludes what matches.
// The filter is compiled when it is set, so MatchesFilter is cheap enough for every
// changed file a watcher reports, and may run in several threads at once as long as
// nobody changes the filter meanwhile. An invalid filter never stays in force: setting one
// falls back to match-all and then raises EFilterError.
class TTextFilter {
public:
    // File filters give mask items without an extension ".*" and let "name." masks
    // select names without extension. `AIgnoreCase` applies to regular expressions;
    // masks always ignore case.
    explicit TTextFilter(bool AIsFileFilter = true, bool AIgnoreCase = true);

    void Reset(); // wildcards, mode off, mask "*"
    // Takes over regular flag, mode, separator and filter text (masks and expression).
    void Assign(const TTextFilter &AFilter);

    QString MatchAll() const; // "." for a regular filter, "*" otherwise
    // The expression of a regular filter, the mask list otherwise.
    QString Filter() const;
    // Empty sets match-all. Throws EFilterError ("Illegal mask!" or "Illegal regular
    // expression!") after falling back to match-all.
    void SetFilter(const QString &AFilter);

    TFilterMode Mode() const { return FMode; }
    void SetMode(TFilterMode AMode) { FMode = AMode; }
    // For stored integers: anything out of range turns the filter off.
    static TFilterMode ModeFromInt(int AValue);

    bool Regular() const { return FRegExp; }
    void SetRegular(bool ARegular) { FRegExp = ARegular; }
    QChar Separator() const { return FSep; }
    void SetSeparator(QChar ASep);

    // The text selects every name: the match-all text, in a file filter also "*.*" (what
    // "*" is stored as), or a list of separators only. Readers of stored filters use it
    // to switch such a filter off.
    bool IsMatchAll() const;

    bool IsFileFilter() const { return FIsFileFilter; }
    bool IgnoreCase() const { return m_ignoreCase; }

    bool MatchesFilter(QStringView AText) const;

private:
    struct Item {
        WildcardMask mask;
        bool negated = false;
        bool dotRule = false; // a name without extension is tested with "." appended
    };

    void compileMasks();
    bool matchesMasks(QStringView text) const;

    bool FRegExp = false;
    bool FIsFileFilter = true;
    TFilterMode FMode = fmOff;
    QString FMask;
    QChar FSep = QLatin1Char('|');

    bool m_ignoreCase = true;
    QString m_expression;
    RegexFinder m_regex;
    std::vector<Item> m_items; // the non-empty items of FMask
    bool m_and = false;
    bool m_dotRule = false; // some item needs to know whether the name has an extension
};
