#pragma once

// Where a fixture makes its own folder, and what a fixture does that cannot.
// QDir::tempPath() is empty once TMPDIR names a folder that is gone: a
// QTemporaryDir of the default name then lands at the file-system root (as
// root) or fails with an empty path, which QDir reads as the current folder;
// removing "its" folder then removes the folder the test runs in.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

namespace TestFolder {

// A template for a fixture's folder named after `name` in the temporary
// folder; without a temporary folder one below a file, where nothing can be
// made, not even by root.
inline QString templateFor(const QString &name)
{
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QDir::isAbsolutePath(temp))
        return QStringLiteral("/dev/null/") + name + QStringLiteral("-XXXXXX");
    return temp + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

inline QString templateFor(const char *name) { return templateFor(QString::fromUtf8(name)); }

// As QTemporaryDir names its folders when given none: after the program.
inline QString defaultTemplate()
{
    const QString app = QCoreApplication::applicationName();
    return templateFor(app.isEmpty() ? QStringLiteral("qt_temp") : app);
}

// Whether `dir` was made where a fixture's folder belongs: inside `base`
// (the temporary folder), never at the root or in the current folder.
inline bool madeIn(const QTemporaryDir &dir, const QString &base)
{
    return dir.isValid() && !base.isEmpty() && QDir::isAbsolutePath(base) && base != QLatin1String("/")
        && dir.path().startsWith(base + QLatin1Char('/'));
}

// Ends the test program, failing the running test, when `dir` could not be
// made: a fixture without its folder must not go on, as its paths would name
// the root (path() is empty) or the current folder. A failure recorded while
// the test runs on would not stop it from writing or removing there.
inline bool requireMade(const QTemporaryDir &dir, const char *fixture, const QString &base = QDir::tempPath())
{
    if (madeIn(dir, base))
        return true;
    const QByteArray why = QByteArray(fixture) + ": no folder of its own in \"" + base.toUtf8() + "\" (TMPDIR \""
        + qgetenv("TMPDIR") + "\"): " + (dir.isValid() ? QByteArray("made elsewhere") : dir.errorString().toUtf8());
    qFatal("%s", why.constData());
    return false;
}

} // namespace TestFolder

// Sets environment variables for the life of the object and puts each back
// as it found it (unset stays unset).
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_previous.rbegin(); it != m_previous.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    void set(const char *name, const QByteArray &value)
    {
        keep(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        keep(name);
        qunsetenv(name);
    }

private:
    void keep(const char *name)
    {
        for (const auto &[kept, value] : m_previous) {
            if (kept == name)
                return;
        }
        m_previous.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name)
                                                      ? std::optional<QByteArray>(qgetenv(name))
                                                      : std::nullopt);
    }

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_previous;
};
