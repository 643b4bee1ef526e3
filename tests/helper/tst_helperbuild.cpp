#include "BuildTree.h"
// The helper runs as root and parses what clients send: its build must keep
// the protections a memory fault would otherwise get past (stack probing,
// canaries, checked libc calls, read-only relocations, a position independent
// executable, no executable stack).

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstring>

#include <elf.h>

namespace {

namespace {

QString binaryDir() { return qEnvironmentVariable("QUORVEL_BINARY_DIR"); }

// What the helper executable's ELF headers say about it.
struct ElfFacts
{
    bool valid = false;
    bool positionIndependent = false;
    bool readOnlyRelocations = false;
    bool bindNow = false;
    bool executableStack = true;
    QSet<QByteArray> imports;
};

template<typename T>
const T *at(const QByteArray &file, quint64 offset, quint64 count = 1)
{
    if (offset > quint64(file.size()) || count * sizeof(T) > quint64(file.size()) - offset)
        return nullptr;
    return reinterpret_cast<const T *>(file.constData() + offset);
}

ElfFacts readElf(const QByteArray &file)
{
    ElfFacts facts;
    const auto *header = at<Elf64_Ehdr>(file, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return facts;
    const auto *segments = at<Elf64_Phdr>(file, header->e_phoff, header->e_phnum);
    const auto *sections = at<Elf64_Shdr>(file, header->e_shoff, header->e_shnum);
    if (!segments || !sections)
        return facts;
    facts.valid = true;
    facts.positionIndependent = header->e_type == ET_DYN;
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_GNU_RELRO)
            facts.readOnlyRelocations = true;
        if (segments[i].p_type == PT_GNU_STACK)
            facts.executableStack = segments[i].p_flags & PF_X;
        if (segments[i].p_type != PT_DYNAMIC)
            continue;
        const auto *dynamic = at<Elf64_Dyn>(file, segments[i].p_offset, segments[i].p_filesz / sizeof(Elf64_Dyn));
        for (quint64 d = 0; dynamic && d < segments[i].p_filesz / sizeof(Elf64_Dyn); ++d) {
            if ((dynamic[d].d_tag == DT_FLAGS && (dynamic[d].d_un.d_val & DF_BIND_NOW))
                || (dynamic[d].d_tag == DT_FLAGS_1 && (dynamic[d].d_un.d_val & DF_1_NOW)))
                facts.bindNow = true;
        }
    }
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM || sections[i].sh_link >= header->e_shnum)
            continue;
        const Elf64_Shdr &strings = sections[sections[i].sh_link];
        const quint64 count = sections[i].sh_size / sizeof(Elf64_Sym);
        const auto *symbols = at<Elf64_Sym>(file, sections[i].sh_offset, count);
        for (quint64 s = 0; symbols && s < count; ++s) {
            if (symbols[s].st_name < strings.sh_size && strings.sh_offset + strings.sh_size <= quint64(file.size()))
                facts.imports.insert(QByteArray(file.constData() + strings.sh_offset + symbols[s].st_name));
        }
    }
    return facts;
}

} // namespace

class TestHelperBuild : public QObject
{
    Q_OBJECT

private slots:
    void executableIsHardened()
    {
        QFile exe(BuildTree::helperExecutable());
        QVERIFY2(exe.open(QIODevice::ReadOnly), qPrintable(exe.fileName()));
        const ElfFacts facts = readElf(exe.readAll());
        QVERIFY(facts.valid);
        QVERIFY(facts.positionIndependent);
        QVERIFY(facts.readOnlyRelocations);
        QVERIFY(facts.bindNow);
        QVERIFY(!facts.executableStack);
        QVERIFY(facts.imports.contains("__stack_chk_fail"));
        const bool checkedCalls = std::any_of(facts.imports.cbegin(), facts.imports.cend(),
                                              [](const QByteArray &name) { return name.endsWith("_chk"); });
        QVERIFY2(checkedCalls, "no fortified libc call");
    }

    // Every source the helper is built from, the shared walker included.
    void everySourceIsCompiledWithProtections()
    {
        QFile commands(binaryDir() + QStringLiteral("/compile_commands.json"));
        if (!commands.open(QIODevice::ReadOnly))
            QSKIP("no compile_commands.json in this build");
        const QString source = QDir::cleanPath(qEnvironmentVariable("QUORVEL_SOURCE_DIR"));
        const QStringList folders{source + "/helper/", source + "/platform/core/"};
        int seen = 0;
        for (const QJsonValue &entry : QJsonDocument::fromJson(commands.readAll()).array()) {
            const QString file = QDir::cleanPath(entry.toObject().value("file").toString());
            const QString command = entry.toObject().value("command").toString();
            if (!std::any_of(folders.cbegin(), folders.cend(), [&](const QString &f) { return file.startsWith(f); })
                || file.contains(QStringLiteral("_autogen/")))
                continue;
            // A clang build also compiles the request reader into a fuzzer,
            // run by hand and never part of the helper.
            if (command.contains(QStringLiteral("-fsanitize=fuzzer")))
                continue;
            ++seen;
            for (const char *flag : {"-fstack-clash-protection", "-fstack-protector-strong"})
                QVERIFY2(command.contains(QLatin1String(flag)), qPrintable(file + ": " + flag));
            // Checked calls wherever the optimiser runs (the last level given
            // counts), in every build type; at -O0 they do nothing.
            QString level;
            static const QRegularExpression levels(QStringLiteral("(?:^| )-O(\\S*)"));
            for (const QRegularExpressionMatch &m : levels.globalMatch(command))
                level = m.captured(1);
            if (!level.isNull() && level != QLatin1String("0"))
                QVERIFY2(command.contains(QStringLiteral("-D_FORTIFY_SOURCE=3")), qPrintable(file + ": -O" + level));
        }
        QVERIFY(seen > 10);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestHelperBuild)
#include "tst_helperbuild.moc"
