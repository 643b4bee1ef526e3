#pragma once

// The one table of mounts every route that removes, changes owner, unlocks or
// measures for a removal is tried against: a tmpfs inside the target, a
// folder of the same volume bind-mounted inside it, a tmpfs on the target
// itself and a bind mount on the target itself. Each case puts a file of the
// user's where the mount shows it ("Belege.pdf" in "Steuer 2025", beside the
// target), so a test can see that what the mount shows is untouched.
//
// Mounting needs root (CI runs the tests as root); elsewhere skipReason()
// says why and the test skips with it. Every mount made at or below the
// fixture's own folder is undone when the object goes, lazily and deepest
// first, wherever a rename took it inside that folder.
//
//   static void mountRows() in a _data function adds the column "mountCase";
//   MountCase m(QFETCH(MountCase::Kind ...), target, fixtureRoot);
//   QUORVEL_SKIP_WITHOUT(m); ... run the route ...; QVERIFY(m.untouched());

#include "VolumeBounds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class MountCase
{
public:
    enum Kind {
        tmpfsInside,   // a tmpfs on "<target>/Volume"
        bindInside,    // "<side>/Steuer 2025" bound on "<target>/export"
        tmpfsOnTarget, // a tmpfs on the target itself
        bindOnTarget,  // "<side>/Steuer 2025" bound on the target itself
    };

    // Adds the column "mountCase" and one row per case, prefixed with `prefix`.
    static void addRows(const char *prefix = "")
    {
        QTest::addColumn<int>("mountCase");
        const struct { const char *name; Kind kind; } rows[] = {
            {"tmpfs inside", tmpfsInside},
            {"bind inside", bindInside},
            {"tmpfs on target", tmpfsOnTarget},
            {"bind on target", bindOnTarget},
        };
        for (const auto &row : rows)
            QTest::newRow(qPrintable(QString::fromUtf8(prefix) + QString::fromUtf8(row.name))) << int(row.kind);
    }

    // `target` is the folder a route will be asked to take (made when
    // missing); `base` a folder of the fixture that holds it and everything
    // the case makes ("<base>/Dokumente außen/Steuer 2025" for the binds).
    MountCase(int kind, const QString &target, const QString &base)
        : m_kind(Kind(kind))
        , m_target(target)
        , m_base(base)
    {
        if (!QDir().mkpath(target)) {
            m_reason = QStringLiteral("cannot make %1").arg(target);
            return;
        }
        const bool bind = m_kind == bindInside || m_kind == bindOnTarget;
        const bool inside = m_kind == tmpfsInside || m_kind == bindInside;
        m_point = inside ? target + (bind ? QStringLiteral("/export") : QStringLiteral("/Volume")) : target;
        if (!QDir().mkpath(m_point)) {
            m_reason = QStringLiteral("cannot make %1").arg(m_point);
            return;
        }
        int result;
        if (bind) {
            m_source = base + QStringLiteral("/Dokumente außen/Steuer 2025");
            if (!QDir().mkpath(m_source) || !write(m_source + QStringLiteral("/Belege.pdf"))) {
                m_reason = QStringLiteral("cannot make %1").arg(m_source);
                return;
            }
            result = ::mount(QFile::encodeName(m_source).constData(), QFile::encodeName(m_point).constData(), nullptr,
                             MS_BIND, nullptr);
        } else {
            result = ::mount("quorvel-test-mount", QFile::encodeName(m_point).constData(), "tmpfs",
                             MS_NOSUID | MS_NODEV, "size=8m,mode=0755");
        }
        if (result != 0) {
            m_reason = QStringLiteral("mounting on %1 is refused here (%2); it needs root")
                           .arg(m_point, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
        // What the user keeps there: on a tmpfs written through the mount,
        // in a bind mount already there through its source.
        if (!bind && (!QDir().mkpath(m_point + QStringLiteral("/Fotos"))
                      || !write(m_point + QStringLiteral("/Fotos/Belege.pdf")))) {
            m_reason = QStringLiteral("cannot write into the tmpfs on %1").arg(m_point);
            unmountAll();
        }
    }
    ~MountCase() { unmountAll(); }
    MountCase(const MountCase &) = delete;
    MountCase &operator=(const MountCase &) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    Kind kind() const { return m_kind; }
    bool onTarget() const { return m_kind == tmpfsOnTarget || m_kind == bindOnTarget; }
    bool isBind() const { return m_kind == bindInside || m_kind == bindOnTarget; }
    QString target() const { return m_target; }
    // The folder the mount is on: the target itself or a folder inside it.
    QString mountPoint() const { return m_point; }
    // The user's file as the mount shows it.
    QString shownFile() const
    {
        return m_point + (isBind() ? QStringLiteral("/Belege.pdf") : QStringLiteral("/Fotos/Belege.pdf"));
    }
    // How the one judgement sees the mount, and what a route that keeps it
    // says of `display` (the mount point, or the target that is the mount).
    VolumeBounds::Verdict verdict() const
    {
        return isBind() ? VolumeBounds::Verdict::mountRoot : VolumeBounds::Verdict::otherDevice;
    }
    QString keptText(const QString &display) const { return VolumeBounds::keptText(verdict(), display, S_IFDIR); }
    // The bound folder's own place (empty for a tmpfs).
    QString source() const { return m_source; }

    // The user's file is still there with all of its content, where the
    // mount shows it and, for a bind, at its own place.
    bool untouched() const
    {
        if (!m_mounted)
            return false;
        if (!intact(shownFile()))
            return false;
        return !isBind() || intact(m_source + QStringLiteral("/Belege.pdf"));
    }

    // Every mount at or below the fixture's folder, deepest first.
    void unmountAll()
    {
        if (!m_mounted)
            return;
        QStringList points = VolumeBounds::mountsAtOrBelow(m_base);
        std::sort(points.begin(), points.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &at : points)
            ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
        m_mounted = false;
    }

    static QByteArray content() { return QByteArray("%PDF-1.4 Steuerbelege 2025\n").repeated(4096); }

private:
    static bool write(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content()) == content().size();
    }
    static bool intact(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll() == content();
    }

    Kind m_kind;
    QString m_target;
    QString m_base;
    QString m_point;
    QString m_source;
    QString m_reason;
    bool m_mounted = false;
};

#ifndef QUORVEL_SKIP_WITHOUT
#define QUORVEL_SKIP_WITHOUT(mount)                                                                                    \
    do {                                                                                                               \
        if (!(mount).mounted())                                                                                        \
            QSKIP(qPrintable((mount).skipReason()));                                                                   \
    } while (false)
#endif
