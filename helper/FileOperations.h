#pragma once

// The helper's operations on files. Each runs after the policy allowed the
// operation, judges its place again at the open folder right before the
// change, and never follows a link. nullopt = done; otherwise the German
// reason. Internal to the helper (PrivilegedOperations dispatches to them).
// `kept`, when given, is set when the reason is that a mount stays: the
// target is one, or what was met inside it was left where it is.

#include "HelperPolicy.h"
#include "PrivilegedWire.h"

#include <QString>

#include <optional>

namespace FileOperations {

std::optional<QString> makeDirectory(const PrivilegedOp &op, const HelperPolicy &policy);
std::optional<QString> copy(const PrivilegedOp &op, const HelperPolicy &policy);
std::optional<QString> move(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept = nullptr);
std::optional<QString> remove(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept = nullptr);
std::optional<QString> removeIfEmpty(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept = nullptr);
std::optional<QString> unlock(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept = nullptr);
std::optional<QString> setOwner(const PrivilegedOp &op, const HelperPolicy &policy, bool *kept = nullptr);

// "Pfad zu lang" when a path of the operation is longer than PATH_MAX or has
// more components than any Mac path can have; checked before anything else.
std::optional<QString> pathLimitViolation(const PrivilegedOp &op);

// Bytes a copy must leave free on the volume of the open folder `dirFd`:
// 1 GiB, but no more than a twentieth of a small volume.
quint64 keepFreeBytes(int dirFd);

} // namespace FileOperations
