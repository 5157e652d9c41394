#pragma once

#include <QString>
#include <QStringView>

#include <memory>

struct pcre2_real_code_16;

// A PCRE2 expression compiled once (JIT where available) that answers whether it is
// found anywhere in a text. Copies share the compiled code; matching allocates nothing
// and may run in several threads at once.
class RegexFinder {
public:
    RegexFinder() = default;

    // False (and the previous expression kept) when `pattern` does not compile.
    bool compile(const QString &pattern, bool ignoreCase, QString *error = nullptr);

    bool isCompiled() const { return bool(m_code); }
    // A text the engine cannot finish (resource limits) counts as not found.
    bool find(QStringView text) const;

private:
    std::shared_ptr<const pcre2_real_code_16> m_code;
};
