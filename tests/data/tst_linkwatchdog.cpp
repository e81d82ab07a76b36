#include "data/linkwatchdog.h"

#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The watchdog on its own, against a listener that takes links and never
// answers, as a server whose processes all hang: the kernel completes the
// connection, nothing replies.
class tst_linkwatchdog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aCutLinkIsKnownWhenTheStatementWakes();

private:
    int m_listener = -1;
    int m_port = 0;
    LinkWatchdog::Times m_before;
};

void tst_linkwatchdog::initTestCase()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(m_listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(m_listener, 512) == 0);
    socklen_t size = sizeof address;
    QVERIFY(::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    m_port = ntohs(address.sin_port);
    m_before = LinkWatchdog::times();
    LinkWatchdog::setTimes({std::chrono::milliseconds(5), std::chrono::milliseconds(5)});
}

void tst_linkwatchdog::cleanupTestCase()
{
    LinkWatchdog::setTimes(m_before);
    if (m_listener >= 0)
        ::close(m_listener);
}

// The statement's thread is woken by the watchdog shutting its socket; by then
// the watch must already say that the link was cut, or the station takes the
// error for a passing fault and sends the statement again. Many rounds, since
// the two threads meet in a moment.
void tst_linkwatchdog::aCutLinkIsKnownWhenTheStatementWakes()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(m_port));
    int notKnown = 0;
    for (int round = 0; round < 600; ++round) {
        const int link = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(link >= 0);
        QVERIFY(::connect(link, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        {
            const LinkWatchdog::Watch watch(link, QStringLiteral("127.0.0.1"), m_port);
            pollfd p{link, POLLIN, 0};
            QVERIFY2(::poll(&p, 1, 10000) == 1, "the watchdog did not cut a link to a server that never answers");
            char byte = 0;
            QCOMPARE(::recv(link, &byte, 1, 0), ssize_t(0));
            if (!watch.cut())
                ++notKnown;
        }
        ::close(link);
        // The listener's queue holds the links taken so far; empty it.
        while (true) {
            pollfd q{m_listener, POLLIN, 0};
            if (::poll(&q, 1, 0) != 1)
                break;
            const int taken = ::accept(m_listener, nullptr, nullptr);
            if (taken < 0)
                break;
            ::close(taken);
        }
    }
    QCOMPARE(notKnown, 0);
}

QTEST_GUILESS_MAIN(tst_linkwatchdog)
#include "tst_linkwatchdog.moc"
