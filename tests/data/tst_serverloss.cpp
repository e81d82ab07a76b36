#include "data/connection.h"
#include "data/datalink.h"
#include "data/dberror.h"
#include "data/linkwatchdog.h"
#include "data/namedquery.h"
#include "data/setup.h"
#include "data/transaction.h"
#include "tests/support/privatecluster.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <signal.h>
#include <unistd.h>

// A PostgreSQL server that restarts, stops or freezes under a station. The
// test runs a server cluster of its own, since tests beside it share the
// script's server and must not see it go away.
class tst_serverloss : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void restartedServer_data();
    void restartedServer();
    void stoppedServer_data();
    void stoppedServer();
    void frozenServer();
    void longQueryOnLiveServer();
    void stoppedOwnServerProcess();
    void actionGivesUpAfterALostLink();
};

namespace {

PrivateCluster* g_cluster = nullptr;

NamedQuery* settingsQuery(QObject* parent)
{
    return new NamedQuery(QStringLiteral("Parametres"), QStringLiteral("select ID, Tables from Parametres"),
                          QStringLiteral("Parametres"), parent);
}

// Runs `action`; returns the text of the DbError it threw, or empty.
template <typename F>
QString errorOf(F action)
{
    try {
        action();
    } catch (const DbError& e) {
        return e.text();
    }
    return QString();
}

}  // namespace

void tst_serverloss::initTestCase()
{
    g_cluster = new PrivateCluster;
    QVERIFY2(g_cluster->create(), "the private PostgreSQL cluster did not start");
    {
        QSqlDatabase db = Connection::openNamed(g_cluster->link(), QStringLiteral("serverloss_setup"));
        Setup::initialize(db, {});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("serverloss_setup"));
    QFile udl(QDir(g_cluster->folder()).filePath(QStringLiteral("test.udl")));
    QVERIFY(udl.open(QIODevice::WriteOnly));
    udl.write(g_cluster->link().toText().toUtf8());
    udl.close();
    Connection::setDataLinkPath(udl.fileName());
}

void tst_serverloss::cleanupTestCase()
{
    Connection::close();
    Connection::setDataLinkPath(QString());
    delete g_cluster;
    g_cluster = nullptr;
}

void tst_serverloss::init()
{
    LinkWatchdog::setTimes({});
}

void tst_serverloss::cleanup()
{
    g_cluster->thaw();
    LinkWatchdog::setTimes({});
}

void tst_serverloss::restartedServer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("done");

    QTest::newRow("read") << "read" << true;
    QTest::newRow("write") << "write" << true;
    QTest::newRow("transaction begun after the restart") << "transaction" << true;
    QTest::newRow("write in a transaction begun before") << "write in transaction" << false;
}

// The server's "terminating connection" goodbye is never what the user sees:
// the link is opened again, except under a transaction that it broke.
void tst_serverloss::restartedServer()
{
    QFETCH(QString, action);
    QFETCH(bool, done);

    QObject owner;
    NamedQuery* q = settingsQuery(&owner);
    q->reopen();
    const qint64 tables = q->asInteger(QStringLiteral("Tables"));
    const qint64 wanted = tables + 1;
    auto write = [&] {
        q->edit();
        q->setField(QStringLiteral("Tables"), wanted);
        q->post();
    };

    QString error;
    if (action == QLatin1String("write in transaction")) {
        Transaction tx;
        q->reopen();
        QVERIFY(g_cluster->restart());
        error = errorOf([&] {
            write();
            tx.commit();
        });
    } else {
        QVERIFY(g_cluster->restart());
        error = errorOf([&] {
            if (action == QLatin1String("read")) {
                q->reopen();
            } else if (action == QLatin1String("write")) {
                write();
            } else {
                Transaction tx;
                q->reopen();
                write();
                tx.commit();
            }
        });
    }
    QCOMPARE(error, done ? QString() : DbError::linkLostText());

    // And the station works on.
    QCOMPARE(errorOf([&] { q->reopen(); }), QString());
    QCOMPARE(q->rowCount(), 1);
    if (action != QLatin1String("read"))
        QCOMPARE(q->asInteger(QStringLiteral("Tables")), done ? wanted : tables);
}

void tst_serverloss::stoppedServer_data()
{
    QTest::addColumn<bool>("writing");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void tst_serverloss::stoppedServer()
{
    QFETCH(bool, writing);

    QObject owner;
    NamedQuery* q = settingsQuery(&owner);
    q->reopen();
    QVERIFY(g_cluster->stop());
    QElapsedTimer timer;
    timer.start();
    const QString error = errorOf([&] {
        if (writing) {
            q->edit();
            q->setField(QStringLiteral("Tables"), 30);
            q->post();
        } else {
            q->reopen();
        }
    });
    QCOMPARE(error, DbError::linkLostText());
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));

    QVERIFY(g_cluster->start());
    QCOMPARE(errorOf([&] { q->reopen(); }), QString());
    QCOMPARE(q->rowCount(), 1);
}

// A server that stopped answering while its kernel still acknowledges the
// link: the statement is cut by the watchdog, and once the server is back the
// station works again.
void tst_serverloss::frozenServer()
{
    QObject owner;
    NamedQuery* q = settingsQuery(&owner);
    q->reopen();
    g_cluster->freeze();
    QElapsedTimer timer;
    timer.start();
    const QString error = errorOf([&] { q->reopen(); });
    const qint64 waited = timer.elapsed();
    g_cluster->thaw();
    QCOMPARE(error, DbError::linkLostText());
    const LinkWatchdog::Times t = LinkWatchdog::times();
    QVERIFY2(waited >= t.stall.count() && waited < 25000, qPrintable(QString::number(waited)));

    QCOMPARE(errorOf([&] { q->reopen(); }), QString());
    QCOMPARE(q->rowCount(), 1);
}

// A report that runs long on a server that answers is not cut.
void tst_serverloss::longQueryOnLiveServer()
{
    LinkWatchdog::setTimes({std::chrono::milliseconds(300), std::chrono::milliseconds(1000)});
    QObject owner;
    NamedQuery q(QStringLiteral("long"), QStringLiteral("select 1 as done from (select pg_sleep(2)) s"), QString(), &owner);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorOf([&] { q.open(); }), QString());
    QVERIFY(timer.elapsed() >= 2000);
    QCOMPARE(q.asInteger(QStringLiteral("done")), 1);
}

namespace {

// Sends SIGCONT to a process after `after`, unless told to stand down first:
// a test whose mend is missing ends instead of waiting for ever.
class Resumer
{
public:
    Resumer(pid_t pid, std::chrono::milliseconds after)
        : m_thread([this, pid, after] {
              std::unique_lock lock(m_mutex);
              m_wake.wait_for(lock, after, [this] { return m_done; });
              ::kill(pid, SIGCONT);
          })
    {
    }
    ~Resumer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

// The server goes on answering, but this station's own server process stops
// (as one whose machine swaps it out or a debugger holds): the statement is
// ended with the link message within about 15 s, not left waiting until the
// process moves again; then the station works on a new link.
void tst_serverloss::stoppedOwnServerProcess()
{
    QObject owner;
    NamedQuery* q = settingsQuery(&owner);
    q->reopen();
    QSqlQuery pid(Connection::database());
    QVERIFY(pid.exec(QStringLiteral("select pg_backend_pid()")) && pid.next());
    const pid_t backend = pid_t(pid.value(0).toInt());
    QVERIFY(backend > 0);
    QVERIFY(::kill(backend, SIGSTOP) == 0);
    QString error;
    qint64 waited = 0;
    {
        const Resumer resume(backend, std::chrono::seconds(40));
        QElapsedTimer timer;
        timer.start();
        error = errorOf([&] { q->reopen(); });
        waited = timer.elapsed();
    }
    ::kill(backend, SIGCONT);
    QCOMPARE(error, DbError::linkLostText());
    const LinkWatchdog::Times t = LinkWatchdog::times();
    QVERIFY2(waited >= t.stall.count() && waited < 16000, qPrintable(QString::number(waited)));

    QCOMPARE(errorOf([&] { q->reopen(); }), QString());
    QCOMPARE(q->rowCount(), 1);
}

// Within one action (a click and the handlers it sets off), once a step lost
// the link the later steps give up at once instead of each waiting for the
// server again; the next action tries afresh.
void tst_serverloss::actionGivesUpAfterALostLink()
{
    QObject owner;
    NamedQuery* first = settingsQuery(&owner);
    NamedQuery* second = settingsQuery(&owner);
    first->reopen();
    g_cluster->freeze();
    QString firstError;
    QString secondError;
    qint64 secondTook = 0;
    QElapsedTimer whole;
    whole.start();
    {
        const Connection::Action action;
        firstError = errorOf([&] { first->reopen(); });
        QElapsedTimer timer;
        timer.start();
        secondError = errorOf([&] { second->reopen(); });
        secondTook = timer.elapsed();
    }
    const qint64 waited = whole.elapsed();
    g_cluster->thaw();
    QCOMPARE(firstError, DbError::linkLostText());
    QCOMPARE(secondError, DbError::linkLostText());
    QVERIFY2(secondTook < 1000, qPrintable(QString::number(secondTook)));
    QVERIFY2(waited < 16000, qPrintable(QString::number(waited)));

    QCOMPARE(errorOf([&] { const Connection::Action next; second->reopen(); }), QString());
    QCOMPARE(second->rowCount(), 1);
}

QTEST_GUILESS_MAIN(tst_serverloss)
#include "tst_serverloss.moc"
