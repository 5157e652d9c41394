#include "regexfinder.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

struct MatchDataDeleter {
    void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
};

// One pair of offsets is all a yes/no search needs; one block per thread serves every
// expression, so a search neither allocates nor races with another thread.
pcre2_match_data *threadMatchData()
{
    thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create(1, nullptr));
    return data.get();
}

} // namespace

bool RegexFinder::compile(const QString &pattern, bool ignoreCase, QString *error)
{
    // Names may hold lone surrogates; MATCH_INVALID_UTF keeps them searchable.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (ignoreCase)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()),
                                     PCRE2_SIZE(pattern.size()), options, &errorCode, &errorOffset, nullptr);
    if (!code) {
        if (error) {
            PCRE2_UCHAR buffer[256];
            const int len = pcre2_get_error_message(errorCode, buffer, sizeof buffer / sizeof buffer[0]);
            *error =
                len > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), len) : QString();
        }
        return false;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // falls back to the interpreter when it fails
    m_code.reset(code, [](const pcre2_code *c) { pcre2_code_free(const_cast<pcre2_code *>(c)); });
    return true;
}

bool RegexFinder::find(QStringView text) const
{
    if (!m_code)
        return false;
    pcre2_match_data *data = threadMatchData();
    if (!data)
        return false;
    static const char16_t empty[1] = {0};
    const char16_t *subject = text.utf16() ? text.utf16() : empty; // PCRE2 refuses a null subject
    // rc 0 means "found, but the offsets did not fit", which is still a hit.
    const int rc = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject), PCRE2_SIZE(text.size()),
                               0, 0, data, nullptr);
    return rc >= 0;
}
