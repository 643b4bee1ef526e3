/*
 * Turns a bundle path and a pixel size into a square image. A request finds its entry under the
 * store's lock, then works under the entry's own lock: it scales a larger icon already kept, or
 * walks the bundle folder by folder to the icon file and decodes it, or falls back to the drawn
 * generic icon. The result is kept for later requests unless nothing lay at the path. The store's
 * lock is not held while decoding, so requests for other icons are not held up.
 */
#include "AppIconCache.h"

#include "PropertyList.h"
#include "Symbols.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppIconCache {

namespace {

constexpr int kLargestIcon = 1024;

// Closes a descriptor when it leaves scope.
class IconFd
{
public:
    explicit IconFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~IconFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, perhaps after the number was given to
    // another file.
    IconFd(const IconFd &) = delete;
    IconFd &operator=(const IconFd &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens relative to a folder already held open, so the walk stays inside that folder even if its
// path is renamed meanwhile. A link in place of the folder makes the open fail.
int openFolderAt(int dirFd, const QByteArray &name)
{
    return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The bytes of the regular file `name` in the folder, or nothing: a link,
// FIFO, device or folder is refused by lstat before any open (opening a FIFO
// or a device may wait or act), and the opened file must still be that file.
std::optional<QByteArray> readSmallFileAt(int dirFd, const QByteArray &name)
{
    struct stat before{};
    if (::fstatat(dirFd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)
        || before.st_size > maxFileBytes)
        return std::nullopt;
    // The entry may have been replaced since the lstat: O_NONBLOCK keeps the open from waiting on
    // a FIFO, and the inode and device comparison below rejects a different file.
    const IconFd fd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != before.st_ino
        || st.st_dev != before.st_dev || st.st_size > maxFileBytes)
        return std::nullopt;
    QByteArray bytes;
    // The spare byte lets an unchanged file end without growing the buffer: 100 bytes get a buffer
    // of 101, the first read fills 100 and the next returns 0.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    // One byte more than allowed tells a file that grew past the bound.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
        if (got > maxFileBytes)
            return std::nullopt;
        // A full buffer means the file grew after fstat. The bound check above has already
        // returned for a buffer of maxFileBytes + 1, so this resize always makes room.
        if (got == bytes.size())
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxFileBytes + 1));
    }
    bytes.truncate(got);
    return bytes;
}

// A plain file name: no folder part, not "." or "..".
bool isPlainName(const QString &name)
{
    // The name comes from the bundle's Info.plist, so it must not lead out of Resources. A NUL
    // would cut the name short once it is passed on as a C string.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

QImage fitted(const QImage &image, int pixels)
{
    if (image.width() == pixels && image.height() == pixels)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Keeps the proportions and centres the result on a transparent square: 200 by 100 at 50
    // pixels becomes 50 by 25, drawn 12 pixels down.
    const QImage scaled = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.drawImage((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2, scaled);
    return square;
}

// Counts attempts, including those that yield no image; atomic because different icons can be
// decoded at the same time.
std::atomic<int> g_decodes{0};

// The best frame of an .icns for `pixels`: the smallest at least that big,
// else the largest; a frame the plugin cannot read gives way to the next.
QImage decodeIcns(const QByteArray &bytes, int pixels)
{
    ++g_decodes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    struct Frame { int index; int side; };
    QList<Frame> frames;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QSize s = reader.size();
        frames.append({i, std::max(s.width(), s.height())});
    }
    // For 64 pixels, frames of 16, 32, 128 and 512 are tried as 128, 512, 32, 16: scaling down
    // comes before scaling up.
    std::sort(frames.begin(), frames.end(), [pixels](const Frame &a, const Frame &b) {
        const bool aFits = a.side >= pixels, bFits = b.side >= pixels;
        if (aFits != bFits)
            return aFits;
        return aFits ? a.side < b.side : a.side > b.side;
    });
    for (const Frame &f : frames) {
        // Frame 0 is still read when the jump fails, because a freshly set reader already stands
        // on it.
        if (!reader.jumpToImage(f.index) && f.index != 0)
            continue;
        QImage image;
        if (reader.read(&image) && !image.isNull())
            return image;
        // A failed read may leave the device anywhere: start over.
        buffer.seek(0);
        reader.setDevice(&buffer);
    }
    return {};
}

struct LoadedIcon
{
    QImage image; // null: the generic icon
    // False only when nothing lies at the path. An item that exists but has no readable icon keeps
    // its generic one, so it is not examined again at each request.
    bool keep = true;
};

LoadedIcon decodeBundleIcon(const QString &path, int pixels)
{
    struct stat st{};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {{}, false}; // nothing there (yet): ask again next time
    if (!S_ISDIR(st.st_mode))
        return {};
    const IconFd bundle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!bundle.isOpen())
        return {};
    const IconFd contents(openFolderAt(bundle.get(), "Contents"));
    if (!contents.isOpen())
        return {};
    const auto plist = readSmallFileAt(contents.get(), "Info.plist");
    const auto info = plist ? PropertyList::decodeDictionary(*plist) : std::nullopt;
    if (!info)
        return {};
    QString name = PropertyList::string(*info, QStringLiteral("CFBundleIconFile"));
    // "Tool" becomes "Tool.icns", while "Tool.ICNS" stays as it is. The plain-name check comes
    // afterwards and so sees the final name.
    if (!name.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive))
        name += QLatin1String(".icns");
    if (!isPlainName(name))
        return {};
    const IconFd resources(openFolderAt(contents.get(), "Resources"));
    if (!resources.isOpen())
        return {};
    const auto bytes = readSmallFileAt(resources.get(), QFile::encodeName(name));
    if (!bytes)
        return {};
    const QImage image = decodeIcns(*bytes, pixels);
    return {image.isNull() ? QImage() : fitted(image, pixels), true};
}

QImage drawGeneric(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape of a Mac app icon: a rounded square inside a tenth of margin.
    const qreal margin = pixels * 0.09;
    // At 100 pixels the margin is 9, the body 82 wide, the corner radius 18.45 and the symbol 50
    // pixels high. The lower bounds of 1 below keep the pen and font valid at tiny sizes.
    const QRectF body(margin, margin, pixels - 2 * margin, pixels - 2 * margin);
    QPainterPath shape;
    shape.addRoundedRect(body, body.width() * 0.225, body.width() * 0.225);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(0xF2, 0xF3, 0xF6));
    fill.setColorAt(1, QColor(0xC8, 0xCC, 0xD4));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(0, 0, 0, 40), std::max(1.0, pixels / 64.0)));
    p.drawPath(shape);
    Symbols::registerFont();
    QFont font(Symbols::family(Symbols::face(QStringLiteral("app.dashed"), QStringLiteral("regular"))));
    font.setPixelSize(std::max(1, int(body.width() * 0.62)));
    p.setFont(font);
    p.setPen(QColor(0x6E, 0x73, 0x7C));
    p.drawText(body, Qt::AlignCenter, Symbols::text(QStringLiteral("app.dashed")));
    return image;
}

QImage greyed(const QImage &colour)
{
    // Works on colours not multiplied by alpha, so the grey of a translucent pixel depends on its
    // colour alone. The weights add up to 32, which keeps white at 255; pure red gives 255 * 11 /
    // 32 = 87.
    QImage grey = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = line[x];
            const int v = (qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) / 32;
            line[x] = qRgba(v, v, v, qAlpha(c));
        }
    }
    return grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// One kept icon; its own lock makes a second request for it wait for the
// first decode instead of decoding again.
struct IconEntry
{
    // Guards the two fields below; image means something only once done is set.
    QMutex lock;
    bool done = false;
    QImage image;
};

struct IconStore
{
    // Guards the three hashes, but not the contents of the entries they point to.
    QMutex lock;
    QHash<QString, std::shared_ptr<IconEntry>> entries; // path \0 pixels
    QHash<QString, QImage> largest; // path → the largest own icon kept
    QHash<int, QImage> generics;
};

IconStore &iconStore()
{
    static IconStore s;
    return s;
}

QString iconKey(const QString &path, int pixels)
{
    // A file path cannot contain NUL, so "/A" at 16 and "/A1" at 6 get different keys.
    return path + QChar(0) + QString::number(pixels);
}

QImage colourIcon(const QString &path, int pixels)
{
    IconStore &s = iconStore();
    std::shared_ptr<IconEntry> entry;
    QImage larger;
    {
        QMutexLocker lock(&s.lock);
        auto &slot = s.entries[iconKey(path, pixels)];
        if (!slot)
            slot = std::make_shared<IconEntry>();
        entry = slot;
        const auto it = s.largest.constFind(path);
        // Only an icon at least as large serves as a source. After 64, a request for 128 decodes
        // the file again; a later one for 32 is scaled from the 128.
        if (it != s.largest.cend() && it->width() >= pixels)
            larger = *it;
    }
    // Taken only after the store's lock is released. Below, the store's lock is taken while this
    // one is held, so nesting them the other way round anywhere could deadlock.
    QMutexLocker entryLock(&entry->lock);
    if (entry->done)
        return entry->image;
    LoadedIcon loaded;
    if (!larger.isNull())
        loaded.image = fitted(larger, pixels);
    else
        loaded = decodeBundleIcon(path, pixels);
    const bool own = !loaded.image.isNull();
    // generic() takes the store's lock itself, and QMutex is not recursive, so this call must come
    // before the lock below.
    const QImage image = own ? loaded.image : generic(pixels);
    QMutexLocker lock(&s.lock);
    if (loaded.keep) {
        entry->image = image;
        entry->done = true;
        // A path without a kept icon yields a null image of width 0, so its first own icon is
        // stored. Generic icons stay out, or they would be scaled as if they were the app's own.
        if (own && s.largest.value(path).width() < pixels)
            s.largest.insert(path, image);
    } else {
        // The local shared pointer keeps the entry alive until its lock is released. A request
        // already waiting on it finds done unset and looks at the path itself.
        s.entries.remove(iconKey(path, pixels));
    }
    return image;
}

} // namespace

QImage generic(int pixels)
{
    pixels = std::clamp(pixels, 1, kLargestIcon);
    IconStore &s = iconStore();
    {
        QMutexLocker lock(&s.lock);
        const auto it = s.generics.constFind(pixels);
        if (it != s.generics.cend())
            return *it;
    }
    // Drawn without the lock, so two threads may both draw the same size; the images are alike and
    // the later insert replaces the earlier.
    const QImage image = drawGeneric(pixels);
    QMutexLocker lock(&s.lock);
    s.generics.insert(pixels, image);
    return image;
}

QImage icon(const QString &path, int pixels, bool grey)
{
    // Clamped before the key is formed, so 2000 and 1024 share one entry, and the caller gets 1024
    // pixels for both.
    pixels = std::clamp(pixels, 1, kLargestIcon);
    const QImage colour = colourIcon(path, pixels);
    if (!grey)
        return colour;
    // The grey form is cheap to make from the colour one and is not kept.
    return greyed(colour);
}

int decodeCount() { return g_decodes.load(); }

void resetForTesting()
{
    IconStore &s = iconStore();
    QMutexLocker lock(&s.lock);
    // A request still under way holds its entry through its own shared pointer, so clearing the
    // hash does not pull it away.
    s.entries.clear();
    s.largest.clear();
    g_decodes = 0;
}

} // namespace AppIconCache
