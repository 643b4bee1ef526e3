// Feeds arbitrary paths to the helper's path resolver and to the policy that
// judges with it, over a small tree full of links (relative, absolute, "..",
// dangling, loops, chains). Nothing is changed on disk; nothing may crash,
// and what comes back must be a clean path or a refusal.

#include "HelperPolicy.h"
#include "PathResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Tree
{
    QTemporaryDir dir;
    QString root;
    HelperPolicy *policy = nullptr;

    Tree()
    {
        root = QDir(dir.path()).canonicalPath();
        QDir().mkpath(root + "/a/b/c");
        QDir().mkpath(root + "/Users/anna/Library/Caches");
        QDir().mkpath(root + "/System/Library");
        QFile f(root + "/a/f");
        f.open(QIODevice::WriteOnly);
        const auto link = [&](const QString &target, const QString &name) { QFile::link(target, root + "/" + name); };
        link("a", "la");
        link(root + "/a", "labs");
        link("a/b/..", "up");
        link("a/none", "dangling");
        link("loop2", "loop1");
        link("loop1", "loop2");
        link("self", "self");
        link("/", "toRoot");
        link("../..", "a/b/c/back");
        link(root + "/System/Library", "Users/anna/Library/Caches/sys");
        link("a/f", "lf");
        for (int i = 0; i < 45; ++i)
            link(i == 44 ? QStringLiteral("a") : QStringLiteral("chain%1").arg(i + 1), QStringLiteral("chain%1").arg(i));
        policy = new HelperPolicy(65534, 65534, root + "/Users/anna", root);
    }
};

bool isClean(const QString &path) { return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Tree tree;
    if (size == 0)
        return 0;
    // The first byte chooses: a path inside the tree, or the bytes as given.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const QString path = (data[0] & 1) ? text : tree.root + QLatin1Char('/') + text;

    const bool within = PathResolver::withinLimits(path);
    const QString standard = HelperPolicy::standardPath(path);
    if (!within && !standard.isEmpty())
        std::abort(); // a path beyond the limits must never be judged

    const QString existing = PathResolver::resolveExisting(standard.isEmpty() ? path : standard);
    if (!existing.isEmpty() && !isClean(existing))
        std::abort();

    const QString resolved = HelperPolicy::resolvedPath(path);
    if (!resolved.isEmpty()) {
        if (standard.isEmpty() || !isClean(resolved))
            std::abort();
        // The last component is never resolved.
        if (standard != QLatin1String("/")
            && resolved.section(QLatin1Char('/'), -1) != standard.section(QLatin1Char('/'), -1))
            std::abort();
    }

    const std::optional<QString> violation = tree.policy->writeViolation(path);
    if (standard.isEmpty() && !violation)
        std::abort(); // an unreadable path is never allowed
    (void)tree.policy->copySourceViolation(path);
    return 0;
}
