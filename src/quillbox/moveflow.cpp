/*
 * Moves a profile's mail folder to a place the user chooses, asking every question through
 * qv::Dialogs and moving with qv::ShellMove. MoveMailData first asks for confirmation and waits
 * until Thunderbird no longer uses the folder. It then proposes a Mail folder under the documents
 * path, checks the choice with MoveTargetProblem, moves the data, and updates the profile registry
 * through TThunderbirdProfiles, moving the data back if that update fails. Every early stop
 * returns a TMoveResult with Moved false.
 */
#include "moveflow.h"

#include "restoreflow.h"
#include "thunderbirdprofiles.h"

#include "foundation/dialoglayer.h"
#include "foundation/pathutils.h"
#include "foundation/system/shellfileops.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>

using qv::DialogLayer;

namespace {

QString cleanFolder(const QString &path)
{
    // Empty stays empty so callers can still test for "no choice"; otherwise cleanPath drops
    // trailing slashes and "." or ".." parts, so the comparisons below work on normalized paths.
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

void showMessage(DialogLayer::Kind kind, const QString &caption, const QString &text)
{
    qv::Dialogs()->message(kind, caption, text, DialogLayer::Ok, DialogLayer::ResultOk);
}

} // namespace

QString MoveTargetProblem(const QString &mailDir, const QString &folder)
{
    const QString from = cleanFolder(mailDir);
    const QString to = cleanFolder(folder);
    // Example: a mailDir of "/home/u/p" and a folder of "/home/u/p/" both clean to "/home/u/p", so
    // this case catches them.
    if (to == from)
        return _("The source directory is the same as the destination directory") + QStringLiteral(":\n") +
               to;
    // The appended '/' keeps a sibling such as "/home/u/p2" from counting as inside "/home/u/p".
    if (to.startsWith(from + QLatin1Char('/')))
        return QString(_("The new mail folder \"%1\" lies inside the profile folder!")).arg(to);
    const QFileInfo info(to);
    // An existing file, or a folder holding any entry (hidden ones included), is refused; a
    // missing folder passes and is created later.
    if (info.exists() && (!info.isDir() || !QDir(to).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                             QDir::Hidden | QDir::System)))
        return QString(_("The selected directory \"%1\" is not empty!")).arg(to);
    return QString();
}

TMoveResult MoveMailData(const TMoveContext &context)
{
    TMoveResult result;
    const QString &caption = context.Caption;
    const QString mailDir = cleanFolder(context.MailDir);
    if (qv::Dialogs()->message(DialogLayer::Confirmation, caption,
                               _("Move mail data of the selected profile to a different location?"),
                               DialogLayer::YesNo, DialogLayer::ResultNo) != DialogLayer::ResultYes)
        return result;
    if (!WaitForThunderbirdClosed({mailDir}, *context.System, caption, _("to move mail data!"),
                                  _("cannot move mail data!"))) {
        // Whether Thunderbird still runs is checked again, so the caller can tell a stop caused by
        // a running Thunderbird from other stops.
        result.ThunderbirdRunning = ThunderbirdIsRunning({mailDir}, *context.System);
        return result;
    }

    // Without a documents folder nothing is proposed (a relative "Mail" would land anywhere).
    const QString userPath = cleanFolder(context.UserPath);
    QString proposal = userPath.startsWith(QLatin1Char('/'))
                           ? cleanFolder(qv::AddSeparator(userPath) + QStringLiteral("Mail"))
                           : QString();
    // Proposing the current folder would be useless, so the documents folder itself is offered
    // instead.
    if (proposal == mailDir)
        proposal = userPath;
    bool created = false;
    if (!proposal.isEmpty() && !QFileInfo::exists(proposal)) {
        // The Mail folder is created so the dialog can open in it; if that fails, the documents
        // folder is proposed instead.
        created = QDir().mkpath(proposal);
        if (!created)
            proposal = userPath;
    }
    // Removes the proposal this call created unless the choice is that folder or lies inside it;
    // rmdir fails and keeps the folder when it is not empty.
    const auto dropProposal = [&](const QString &keep) {
        if (created && keep != proposal && !keep.startsWith(proposal + QLatin1Char('/')))
            QDir().rmdir(proposal); // only when still empty
    };

    const QString home = context.Profiles->TbApp() + QStringLiteral("Profiles");
    const QString chosen = cleanFolder(qv::Dialogs()->selectFolder(
        {_("Select new mail folder"), proposal, QFileInfo(home).isDir() ? home : QString(), true, true}));
    if (chosen.isEmpty()) {
        dropProposal(QString());
        return result;
    }
    dropProposal(chosen);
    // Checked before anything is created: never merge into a full folder, never into the profile itself.
    if (const QString problem = MoveTargetProblem(mailDir, chosen); !problem.isEmpty()) {
        showMessage(DialogLayer::Error, caption, problem);
        return result;
    }
    // mkpath also succeeds for an existing empty folder that MoveTargetProblem let through.
    if (!QDir().mkpath(chosen)) {
        showMessage(DialogLayer::Error, caption,
                    QString(_("Could not create directory:\n\"%1\"")).arg(chosen));
        return result;
    }

    QString detail;
    // A non-zero code doubles as an error number for qt_error_string when ShellMove gives no
    // detail text.
    const int code = qv::ShellMove(mailDir, chosen, true, &detail);
    if (code != 0) {
        showMessage(DialogLayer::Error, caption,
                    QString(_("Error moving mail data from \"%1\"\nto \"%2\"")).arg(mailDir, chosen) +
                        QLatin1Char('\n') + (detail.isEmpty() ? qt_error_string(code) : detail));
        return result;
    }
    // After the move the old path exists again, empty; the rollback below removes it before moving
    // the data back.
    QDir().mkpath(mailDir);

    QString error;
    if (!context.Profiles->UpdateProfileEntry(context.ProfileKey, chosen, &error)) {
        // Thunderbird would open the empty old folder as the profile: the data goes back.
        QDir().rmdir(mailDir);
        QString back;
        // If moving back fails as well, its detail is appended, so the message reports both
        // failures.
        if (qv::ShellMove(chosen, mailDir, true, &back) != 0)
            error += QLatin1Char('\n') + back;
        showMessage(DialogLayer::Error, caption, error);
        return result;
    }
    result.Moved = true;
    result.MailDir = chosen;
    // ShownPath is read after the update, so it reflects the new entry as the profile list shows
    // it.
    result.ShownPath = context.Profiles->Profiles().GetPathName(context.ProfileKey);
    showMessage(DialogLayer::Information, caption,
                QString(_("Mail data successfully moved to:\n\"%1\"")).arg(result.ShownPath));
    return result;
}
