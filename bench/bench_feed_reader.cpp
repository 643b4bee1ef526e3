// Feed reader: SparkleFeed::parse over appcasts whose one long comment,
// processing instruction, CDATA section or run of text (3.9 MiB each) spans
// many of the reader's 64 KiB pieces, against a bare QXmlStreamReader handed
// the same body whole. A section must cost no more than text of its size.
// Interleaved rounds, medians; the main figure is the comment's ratio.

#include "BenchFigures.h"
#include "SparkleFeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// The name does more than label the output: main compares it with "comment" to pick the main
// figure, so the two strings must stay equal.
struct Body
{
    const char *name;
    QByteArray bytes;
};

// Each body ends with the same "Version 2.0" item, placed after the long section, so a reader must
// get through the whole section to reach it.
QList<Body> bodies()
{
    const QByteArray head = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
                            "sparkle\"><channel><title>Feed</title>";
    const QByteArray item = "<item><title>Version 2.0</title><sparkle:version>200</sparkle:version>"
                            "<enclosure url=\"https://example.com/a.zip\" length=\"10\"/></item>";
    const QByteArray tail = "</channel></rss>";
    // 3900 * 1024 is 3,993,600 bytes, about 61 pieces of 64 KiB. A plain letter can't close any of
    // the four sections early.
    const QByteArray fill(3900 * 1024, 'c');
    return {{"comment", head + "<!--" + fill + "-->" + item + tail},
            {"instruction", head + "<?x " + fill + "?>" + item + tail},
            {"cdata", head + "<item><description><![CDATA[" + fill + "]]></description></item>" + item + tail},
            {"text", head + "<item><description>" + fill + "</description></item>" + item + tail}};
}

double ours(const QByteArray &bytes)
{
    QElapsedTimer t;
    t.start();
    const auto items = SparkleFeed::parse(bytes);
    // The clock stops before the result is checked, so the checks add nothing to the figure.
    const double s = t.nsecsElapsed() / 1e9;
    // The last item is tested, not the first, because the cdata and text bodies put an untitled
    // item holding the filler ahead of it.
    if (!items || items->isEmpty() || items->last().title != u"Version 2.0") {
        std::fprintf(stderr, "the feed reader did not read the body\n");
        std::exit(1);
    }
    return s;
}

double reference(const QByteArray &bytes)
{
    QElapsedTimer t;
    t.start();
    QXmlStreamReader reader(bytes);
    // Names stay as written, prefix included; "item" has no prefix, so the comparison below still
    // matches.
    reader.setNamespaceProcessing(false);
    int items = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == u"item")
            ++items;
    const double s = t.nsecsElapsed() / 1e9;
    // atEnd() also turns true on a parse error, so the loop ending doesn't prove the body was
    // read.
    if (reader.hasError() || items == 0) {
        std::fprintf(stderr, "the bare reader did not read the body\n");
        std::exit(1);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 9;
    const QList<Body> all = bodies();
    std::printf("cores=%d rounds=%d\n", QThread::idealThreadCount(), rounds);
    double mainRatio = 0;
    for (const Body &body : all) {
        QList<double> a, b;
        for (int i = 0; i < rounds; ++i) {
            a << ours(body.bytes);
            b << reference(body.bytes);
        }
        // Medians of 0.030 s and 0.020 s give 1.50; above 1 means SparkleFeed is the slower.
        const double ratio = BenchFigures::median(a) / BenchFigures::median(b);
        std::printf("%-12s ours %.3f s  bare reader %.3f s  ratio %.2f\n", body.name, BenchFigures::median(a),
                    BenchFigures::median(b), ratio);
        if (qstrcmp(body.name, "comment") == 0)
            mainRatio = ratio;
    }
    std::printf("ratio=%.2f peak_rss_mb=%.0f\n", mainRatio, BenchFigures::peakMb());
    return 0;
}
