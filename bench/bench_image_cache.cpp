// The shared image cache under load, against a small HTTP server on 127.0.0.1:
// - BM_BurstStall: 30 new pictures fetched and decoded at once; the longest
//   gap of the main loop (a 1 ms timer measures it) while they arrive.
// - BM_CycleRss: 200 distinct pictures through the cache; resident memory
//   after, beside the cache's memory bound.
#include <QBuffer>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "support/images/image_cache.h"

namespace {
// Answers GET /<n>.jpg with picture n; a minimal HTTP/1.1 responder is all the cache needs.
class PictureServer : public QTcpServer {
public:
    explicit PictureServer(int width, int height) : _width(width), _height(height)
    {
        // Port 0 lets the system pick a free port, which url() then reads through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Requests may arrive in pieces, so each socket has its own buffer and an
                    // unfinished head stays there until the next read.
                    _buffers[socket] += socket->readAll();
                    QByteArray &buf = _buffers[socket];
                    int end;
                    // A blank line ends a GET request, which has no body. The loop answers several
                    // requests on one connection when they arrive together.
                    while ((end = int(buf.indexOf("\r\n\r\n"))) >= 0) {
                        const QByteArray head = buf.left(end);
                        buf.remove(0, end + 4);
                        // "GET /17.jpg HTTP/1.1" gives the path "/17.jpg", then "17", then picture
                        // 17. Text that is no number gives picture 0.
                        const QByteArray path = head.split(' ').value(1);
                        const QByteArray body = picture(path.mid(1).split('.').value(0).toInt());
                        // The connection stays open after the answer, so Content-Length is what
                        // tells the client where the picture ends.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(body.size())
                                      + "\r\n\r\n" + body);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    _buffers.remove(socket);
                    // Deleted later because this handler is still running inside the socket's own
                    // signal.
                    socket->deleteLater();
                });
            }
        });
    }
    QString url(int n) const { return QStringLiteral("http://127.0.0.1:%1/%2.jpg").arg(serverPort()).arg(n); }

private:
    QByteArray picture(int n)
    {
        // Each number is painted and encoded once, and repeated requests get the stored bytes.
        if (_pictures.contains(n))
            return _pictures.value(n);
        QImage image(_width, _height, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, _width, _height);
        // The remainder keeps the hue within 0 to 359. Picture 10 starts at 370 % 360 = 10 and
        // ends at 490 % 360 = 130.
        g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 200, 230));
        g.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 160, 90));
        p.fillRect(image.rect(), g);
        for (int i = 0; i < 40; ++i)
            p.fillRect((i * 53 + n * 11) % _width, (i * 97 + n * 7) % _height, 60, 40, QColor::fromHsv((i * 13 + n) % 360, 255, 255));
        // The painter must let go of the image before it is saved.
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        _pictures.insert(n, bytes);
        return bytes;
    }
    int _width, _height;
    QHash<int, QByteArray> _pictures;
    QHash<QTcpSocket *, QByteArray> _buffers;
};

// Resident memory of this process from Linux's /proc, or 0 where that file cannot be read.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   51200 kB" loses its six-character label and the spaces, and the
    // first word gives 51200.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Loads strictly one after another, and a failed picture is counted without stopping the rest. The
// list is taken by value so that it lives in the coroutine across its waits; cache and failures
// must outlive the task.
QCoro::Task<> loadAll(ImageCache &cache, QList<QString> urls, int *failures)
{
    for (const QString &url : urls) {
        try {
            co_await cache.getImage(url);
        } catch (...) {
            ++*failures;
        }
    }
}

// Runs the loop until every url of the burst is in and returns the longest main-loop gap in ms.
double burst(ImageCache &cache, const QList<QString> &urls, int *failures)
{
    int done = 0;
    std::vector<QCoro::Task<>> tasks;
    // Each task runs up to its first wait as soon as it is called, so all the loads are under way
    // before the loop below starts. The tasks hold pointers to done and failures, which stay valid
    // because burst() returns only after the last one has finished.
    for (const QString &url : urls) {
        tasks.push_back([](ImageCache &c, QString u, int *f, int *d) -> QCoro::Task<> {
            try {
                co_await c.getImage(u);
            } catch (...) {
                ++*f;
            }
            // Counted after a failure as well, or the wait below would never end.
            ++*d;
        }(cache, url, failures, &done));
    }
    QElapsedTimer clock;
    clock.start();
    // Measuring starts here, after the tasks have been launched.
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    // A blocked loop delays the tick. Ticks at 10 ms and 27 ms make a gap of 17 ms, and the
    // largest one is kept.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start(1);
    while (done < urls.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest / 1e6;
}
} // namespace

static void BM_BurstStall(benchmark::State &state)
{
    PictureServer server(1280, 960);
    int round = 0;
    for (auto _ : state) {
        // A new folder and a new cache each round, so nothing is found from the round before. The
        // folder is declared first and therefore outlives the cache.
        QTemporaryDir dir;
        ImageCache cache(ImageCacheSettings{.folder = dir.path()});
        QList<QString> urls;
        // Rounds use the numbers 0 to 29, 1000 to 1029 and 2000 to 2029, so no address repeats.
        for (int i = 0; i < 30; ++i)
            urls << server.url(1000 * round + i);
        ++round;
        int failures = 0;
        const double stall = burst(cache, urls, &failures);
        state.counters["longest_stall_ms"] = benchmark::Counter(stall, benchmark::Counter::kAvgIterations);
        state.counters["failures"] = failures;
    }
}
BENCHMARK(BM_BurstStall)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_CycleRss(benchmark::State &state)
{
    PictureServer server(800, 600);
    for (auto _ : state) {
        QTemporaryDir dir;
        ImageCacheSettings settings;
        settings.folder = dir.path();
        ImageCache cache(settings);
        const long before = residentKiB();
        QList<QString> urls;
        for (int i = 0; i < 200; ++i)
            urls << server.url(5000 + i);
        int failures = 0;
        // waitFor turns the event loop, which the server needs too, as it answers on this same
        // thread.
        QCoro::waitFor(loadAll(cache, urls, &failures));
        state.counters["rss_before_MiB"] = before / 1024.0;
        state.counters["rss_after_MiB"] = residentKiB() / 1024.0;
        state.counters["memory_cache_MiB"] = cache.memoryBytesUsed() / 1048576.0;
        state.counters["memory_bound_MiB"] = settings.memoryBytes / 1048576.0;
        state.counters["disk_MiB"] = cache.diskBytesUsed() / 1048576.0;
        state.counters["disk_bound_MiB"] = settings.diskBytes / 1048576.0;
        // Size of all the pictures decoded at four bytes a pixel: 384000000 bytes, about 366 MiB.
        // It shows what memory would be needed if none were dropped.
        state.counters["decoded_total_MiB"] = 200 * 800 * 600 * 4 / 1048576.0;
        state.counters["failures"] = failures;
    }
}
// A single iteration, because a second would start from memory the first had already grown.
BENCHMARK(BM_CycleRss)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // pictures are painted
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
