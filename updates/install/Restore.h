#pragma once

#include "UpdateSafety.h"

#include "PrivilegedWire.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Putting a backed-up version back, and the privileged pieces the bundle
// replacement shares with it. Everything here blocks its caller (copies,
// helper calls, the password prompt): call it off the GUI thread.
namespace UpdateSafety {

// Why a backup goes back: the user asked for the previous version, or a
// failed update is being undone.
enum class RestoreReason { previousVersion, undoUpdate };

// Puts the backup's copy back at its original place; the version there goes
// to the Trash. None when the restored bundle passed the post-install check.
// The backup itself is never touched. Its copy must still carry the
// identifier, version and build of its record, checked before anything
// moves and again on the staged copy right before the bundle in place goes
// (the one administrator command copies and moves in one go: only before);
// any other and nothing is changed. The job is recorded beside the backup
// before the first file step, and stays recorded while the place is left
// without a good bundle (so that the next start finishes it) or while an
// undo is unfinished. `replaces`: the version (as shown, see BundleVersion)
// that the bundle in place must still have right before it goes to the Trash;
// any other and nothing is changed.
std::optional<Failure> restore(const Backup &backup, RestoreReason reason = RestoreReason::previousVersion,
                               const std::optional<QString> &replaces = std::nullopt);

// Why a copy showing `found` is not the backed-up version `expected` (the
// builds named where the versions agree); none when both are equal.
std::optional<QString> versionDiffers(const BundleVersion &found, const BundleVersion &expected);

// Why the backup may not go back for a question that named version `named`
// (as shown, see BundleVersion): its record now keeps another. None when not.
std::optional<QString> backupChanged(const Backup &backup, const QString &named);

// Why the bundle at the backup's place may not go to the Trash for it: it no
// longer shows the version `replaces` (see restore). None when it does or the
// place is empty.
std::optional<QString> placeChanged(const Backup &backup, const QString &replaces);

// Why a record that the user can edit must not be acted on; none when it is
// sound (clean ".app" path in an eligible place, identifier naming its folder
// and the copy, ids that fit 32 bits).
std::optional<QString> recordFault(const Backup &backup);

// "Quorvel stellt „<name>“ in der bisherigen Version <version> wieder her."
QString restorePrompt(const Backup &backup);

// The first refusal of the helper's policy among `ops` (checked before any
// prompt, as the helper would); none when all pass.
std::optional<QString> policyViolation(const QList<PrivilegedOp> &ops);

// Runs `command` under one administrator prompt. The command's own status is
// read from its output, so that a failing command is never mistaken for a
// dismissed prompt. None when it ended with status 0. `shown`: the steps the
// command does, for the prompt to show.
std::optional<Failure> runAsAdmin(const QString &command, const QString &prompt, const QList<PrivilegedOp> &shown = {});

// One stage of privileged operations (helper when enabled and reached, else
// the prompt). True when it is done: every operation reported done and
// `onDisk` agrees, or the answer was not clean (no reply, a failure text) and
// `onDisk` shows the stage's result anyway. A stage is never run twice.
// `firstFailure`, when given, gets the first text an operation answered with;
// `keptForMount` whether that text is a mount the privileged side left where
// it is (its own word, not a look afterwards).
bool runStage(const QList<PrivilegedOp> &ops, bool stopOnError, const QString &prompt,
              const std::function<bool()> &onDisk, QString *firstFailure = nullptr, bool *keptForMount = nullptr);

// Why the password way may not run `ops` as one command (German), or none:
// a walking operation needs the bundle's helper program, and one that a user
// could swap never runs as root.
std::optional<QString> passwordWayViolation(const QList<PrivilegedOp> &ops);

// Something (also a dangling link) is at `path`.
bool occupied(const QString &path);
// `path` is a real folder (no link) whose tree matches `expected`.
bool holdsCopy(const QString &path, const Summary &expected);

// A free place in the user's Trash for a replaced bundle: "<name> (<word>
// <stamp>).app", numbered when taken. Makes the Trash folder when missing.
QString trashPlace(const QString &bundle, const QString &word, qint64 stamp);

// Renames without replacing anything (no merge into a folder, no overwrite).
bool renameNoReplace(const QString &from, const QString &to);
// Removes the item (a folder with everything in it), staying on its file
// system: a mount of its own, or one inside it, stays. Errors are ignored;
// the reason why a mount stayed (German, with the path as the Mac names it)
// is returned and logged.
std::optional<QString> removeItem(const QString &path);

} // namespace UpdateSafety
