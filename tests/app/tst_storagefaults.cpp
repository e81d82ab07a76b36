// The database's bad days made for real: a read-only database file, a read-only
// folder and a full disk under SQLite, and a full tablespace under PostgreSQL.
// The station and kelvora-db check tell each as what it is, in Georgian, with
// what to do; nothing already stored is lost.
//
// Root is not stopped by file rights, so the faults are made with mounts: a
// tmpfs of a set size, remounted read-only or filled up, and files bound over
// files. A machine that gives no right to mount (no CAP_SYS_ADMIN) cannot make
// them: there the test is skipped; any other failure of the set-up fails it.
#include "admin/adminrules.h"
#include "admin/parameterstab.h"
#include "app/kelvorau.h"
#include "shell/dbgrid.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "data/connection.h"
#include "data/datalink.h"
#include "data/datamodule.h"
#include "data/dberror.h"
#include "data/setup.h"
#include "tests/support/globals.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

#ifndef KELVORA_DB_TOOL
#error "KELVORA_DB_TOOL must name the kelvora-db executable"
#endif

namespace {

const QStringList FullWords = {QStringLiteral("დისკი სავსეა"), QStringLiteral("გაათავისუფლეთ ადგილი")};
const QStringList ReadOnlyWords = {QStringLiteral("ჩაწერა შეუძლებელია"), QStringLiteral("უფლებები")};
// Start-up on a full disk: the engine cannot make its shared-memory file.
const QStringList StartFullWords = {QStringLiteral("ვერ მოხერხდა"), QStringLiteral("თავისუფალი ადგილი")};
const QString MissingTables = QStringLiteral("არ არის ამ პროგრამის ცხრილები");
const QString Nino = QStringLiteral("ნინო ბერიძე");
const QString Levan = QStringLiteral("ლევან ტაბიძე");

// A tmpfs of its own on a temporary folder, and files bound over files in it.
class Mount
{
public:
    explicit Mount(const QByteArray& options)
        : m_options(options)
    {
        // The database server's own user must reach a tablespace in it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        m_error = ::mount("tmpfs", path().constData(), "tmpfs", 0, m_options.constData()) == 0 ? 0 : errno;
        m_mounted = m_error == 0;
    }
    ~Mount()
    {
        for (auto b = m_binds.crbegin(); b != m_binds.crend(); ++b)
            ::umount2(b->constData(), MNT_DETACH);
        if (m_mounted)
            ::umount2(path().constData(), MNT_DETACH);
    }
    int error() const { return m_error; }
    QByteArray path() const { return QFile::encodeName(m_dir.path()); }
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // 0 or the errno of the failed call.
    int remount(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, path().constData(), nullptr, flags, m_options.constData()) == 0 ? 0 : errno;
    }
    int bind(const QString& from, const QString& onto, bool readOnly)
    {
        const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(onto);
        if (::mount(src.constData(), dst.constData(), nullptr, MS_BIND, nullptr) != 0)
            return errno;
        m_binds << dst;
        if (readOnly && ::mount(nullptr, dst.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return errno;
        return 0;
    }
    int unbind(const QString& onto)
    {
        const QByteArray dst = QFile::encodeName(onto);
        m_binds.removeAll(dst);
        return ::umount2(dst.constData(), 0) == 0 ? 0 : errno;
    }
    // Takes every byte left with a file of its own; 0, or the errno other than
    // "no space" that stopped it.
    int fill()
    {
        const QByteArray name = QFile::encodeName(file("filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return errno;
        const QByteArray block(64 * 1024, 'x');
        int error = 0;
        for (qsizetype size = block.size(); size > 0 && error == 0; size /= 2) {
            for (;;) {
                const ssize_t n = ::write(fd, block.constData(), std::size_t(size));
                if (n < 0) {
                    if (errno != ENOSPC)
                        error = errno;
                    break;
                }
            }
        }
        ::close(fd);
        return error;
    }
    void unfill() { QFile::remove(file("filler")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_options;
    int m_error = 0;
    bool m_mounted = false;
    QList<QByteArray> m_binds;
};

#define REQUIRE_MOUNTED(m)                                                                                 \
    do {                                                                                                   \
        if ((m).error() == EPERM)                                                                          \
            QSKIP("this machine gives no right to mount (CAP_SYS_ADMIN): the faults cannot be made here"); \
        QVERIFY2((m).error() == 0, std::strerror((m).error()));                                            \
    } while (false)

#define REQUIRE_DONE(call)                                                          \
    do {                                                                            \
        const int e_ = (call);                                                      \
        QVERIFY2(e_ == 0, qPrintable(QStringLiteral(#call ": ")                     \
                                     + QString::fromLocal8Bit(std::strerror(e_)))); \
    } while (false)

DataLink sqliteLink(const QString& file)
{
    DataLink link;
    link.provider = DataLink::Provider::SQLite;
    link.dataSource = file;
    return link;
}

// A database with two waiters, everything in its main file (no write-ahead log
// left beside it).
void makeDatabase(const QString& file)
{
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
    }
    {
        QSqlDatabase db = Connection::openNamed(sqliteLink(file), QStringLiteral("storage_setup"));
        Setup::initialize(db, Setup::Settings{});
        TestDb::exec(db, QStringLiteral("insert into OFICIANTI (Oficianti, mdgomareoba) values "
                                        "('ნინო ბერიძე', 'აქტიური'), ('ლევან ტაბიძე', 'აქტიური')"));
        TestDb::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storage_setup"));
}

// The waiters the database holds, read on a connection of its own.
QStringList waiters(const DataLink& link)
{
    QStringList names;
    {
        QSqlDatabase db = Connection::openNamed(link, QStringLiteral("storage_check"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select Oficianti from OFICIANTI order by ID")))
            return {QStringLiteral("<%1>").arg(q.lastError().text())};
        while (q.next())
            names << q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storage_check"));
    return names;
}

struct Run
{
    int exitCode = -1;
    QString out;
};

Run check(const QString& udl)
{
    QProcess p;
    p.setProgram(QStringLiteral(KELVORA_DB_TOOL));
    p.setArguments({QStringLiteral("check"), QStringLiteral("--dir"), QFileInfo(udl).absolutePath()});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString containsAll(const QString& text, const QStringList& words)
{
    for (const QString& w : words)
        if (!text.contains(w))
            return QStringLiteral("no „%1“ in: %2").arg(w, text);
    return QString();
}

}  // namespace

class tst_storagefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_udlDir;
    std::unique_ptr<TKelvora> m_main;

    QString writeUdl(const DataLink& link)
    {
        const QString path = m_udlDir.filePath(QString::fromLatin1(DataLink::FileName));
        QFile udl(path);
        udl.open(QIODevice::WriteOnly | QIODevice::Truncate);
        udl.write(link.toText().toUtf8());
        udl.close();
        Connection::setDataLinkPath(path);
        return path;
    }

    void startStation()
    {
        m_main.reset(TKelvora::createWindows());
        m_main->resize(1366, 768);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_main->Timer1->stop();
    }

    // Adds a waiter through the parameters tab, as the manager does.
    void addWaiter(const QString& name)
    {
        ParametersTab* tab = m_main->parameters;
        tab->Edit1->setText(name);
        QTest::mouseClick(tab->Button4, Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        Messages::intercept([](const QString&) { return true; });
    }

    void cleanup()
    {
        m_main.reset();
        Connection::close();
        Connection::setDataLinkPath(QString());
        TestSupport::resetGlobals();
    }

    // At start-up: the station shows the one message and waits for a retry;
    // kelvora-db check says the same; with the fault gone the retry starts the
    // station on every row stored before.
    void aFaultAtStartUpIsToldAsWhatItIs_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("read-only file") << QStringLiteral("file") << ReadOnlyWords;
        QTest::newRow("read-only folder") << QStringLiteral("folder") << ReadOnlyWords;
        QTest::newRow("full disk") << QStringLiteral("full") << StartFullWords;
    }
    void aFaultAtStartUpIsToldAsWhatItIs()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, words);
        Mount place("size=1m,mode=0755");
        REQUIRE_MOUNTED(place);
        // The read-only folder holds a writable file bound in from elsewhere.
        QTemporaryDir elsewhere;
        const QString stored = fault == QLatin1String("folder") ? elsewhere.filePath(QStringLiteral("kelvora.db"))
                                                                : place.file("kelvora.db");
        makeDatabase(stored);
        const DataLink link = sqliteLink(place.file("kelvora.db"));
        if (fault == QLatin1String("file")) {
            REQUIRE_DONE(place.bind(stored, stored, true));
        } else if (fault == QLatin1String("folder")) {
            QFile placeholder(place.file("kelvora.db"));
            QVERIFY(placeholder.open(QIODevice::WriteOnly));
            placeholder.close();
            REQUIRE_DONE(place.remount(true));
            REQUIRE_DONE(place.bind(stored, place.file("kelvora.db"), false));
        } else {
            REQUIRE_DONE(place.fill());
        }
        const QString udl = writeUdl(link);

        startStation();
        QCOMPARE(Messages::shown().size(), 1);
        const QString shown = Messages::shown().constFirst();
        QVERIFY2(containsAll(shown, words).isEmpty(), qPrintable(containsAll(shown, words)));
        QVERIFY2(!shown.contains(MissingTables), qPrintable(shown));
        QVERIFY(!m_main->isStarted());
        QVERIFY(m_main->databaseUnreachableText->text().contains(words.constFirst()));

        const Run r = check(udl);
        QVERIFY2(r.exitCode > 0 && r.out.contains(QStringLiteral("not reachable")), qPrintable(r.out));
        QVERIFY2(containsAll(r.out, words).isEmpty(), qPrintable(containsAll(r.out, words)));
        QVERIFY2(!r.out.contains(QLatin1String("holds no Kelvora tables")), qPrintable(r.out));

        // The fault mended, the retry starts the station on what was stored.
        if (fault == QLatin1String("file")) {
            REQUIRE_DONE(place.unbind(stored));
        } else if (fault == QLatin1String("folder")) {
            REQUIRE_DONE(place.unbind(place.file("kelvora.db")));
            REQUIRE_DONE(place.remount(false));
            QVERIFY(QFile::remove(place.file("kelvora.db")));
            QVERIFY(QFile::copy(stored, place.file("kelvora.db")));
        } else {
            place.unfill();
        }
        QTest::mouseClick(m_main->retryDatabase, Qt::LeftButton);
        QVERIFY2(m_main->isStarted(), qPrintable(m_main->databaseUnreachableText->text()));
        QCOMPARE(waiters(link), (QStringList{Nino, Levan}));
        m_main->PageControl1->setCurrentIndex(3);
        addWaiter(QStringLiteral("გია"));
        QCOMPARE(Messages::shown().size(), 2);  // "... activated"
        QCOMPARE(waiters(link), (QStringList{Nino, Levan, QStringLiteral("გია")}));
    }

    // A disk that fills under a running station: the refused write is told as
    // what it is and writes nothing; with room made the same write goes through,
    // and every row stored before is there.
    void aDiskFillingUnderARunningStation()
    {
        Mount place("size=2m,mode=0755");
        REQUIRE_MOUNTED(place);
        makeDatabase(place.file("kelvora.db"));
        const DataLink link = sqliteLink(place.file("kelvora.db"));
        writeUdl(link);
        startStation();
        QVERIFY2(m_main->isStarted(), qPrintable(Messages::shown().join(u'\n')));
        m_main->PageControl1->setCurrentIndex(3);
        addWaiter(QStringLiteral("გია"));
        QCOMPARE(Messages::shown().size(), 1);
        Messages::clearShown();

        REQUIRE_DONE(place.fill());
        // The write-ahead log may still hold room of its own: waiters are added
        // until a write needs more (a few pages at most).
        QStringList added;
        QString refused;
        for (int i = 0; i < 2000 && refused.isEmpty(); ++i) {
            const QString name = QStringLiteral("მიმტანი %1 ").arg(i) + QString(30, QChar(u'ა'));
            addWaiter(name);
            const QString said = Messages::shown().value(0);
            Messages::clearShown();
            if (said.endsWith(AdminRules::ActivatedSuffix))
                added << name;
            else
                refused = said;
        }
        QVERIFY2(containsAll(refused, FullWords).isEmpty(), qPrintable(containsAll(refused, FullWords)));
        const QStringList before = QStringList{Nino, Levan, QStringLiteral("გია")} + added;
        QCOMPARE(m_main->parameters->DBGrid1->model()->rowCount(), before.size());

        place.unfill();
        addWaiter(QStringLiteral("ზურა"));
        QCOMPARE(Messages::shown(), QStringList{QStringLiteral("ზურა") + AdminRules::ActivatedSuffix});
        QCOMPARE(waiters(link), before + QStringList{QStringLiteral("ზურა")});
    }

    // PostgreSQL: a table in a tablespace on a full tmpfs; the server's
    // disk_full reaches the station in Georgian, and nothing stored is lost.
    void aFullTablespaceUnderAServer()
    {
        const QByteArray serverUser = qgetenv("KELVORA_TEST_PGUSER");
        const passwd* pw = ::getpwnam(serverUser.isEmpty() ? "postgres" : serverUser.constData());
        QVERIFY2(pw, "the database server's user is unknown on this machine");
        Mount place(QByteArrayLiteral("size=256k,mode=0700,uid=") + QByteArray::number(pw->pw_uid)
                    + QByteArrayLiteral(",gid=") + QByteArray::number(pw->pw_gid));
        REQUIRE_MOUNTED(place);
        TestDb db(Engine::PostgreSQL);
        const QString tablespace = QStringLiteral("kelvora_full_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase station = db.openStation(QStringLiteral("station_fill"));
        TestDb::exec(station, QStringLiteral("insert into OFICIANTI (Oficianti, mdgomareoba) values "
                                             "('ნინო ბერიძე', 'აქტიური'), ('ლევან ტაბიძე', 'აქტიური')"));
        TestDb::exec(station, QStringLiteral("create tablespace %1 location '%2'")
                                  .arg(tablespace, QString::fromLocal8Bit(place.path())));
        const auto dropTablespace = qScopeGuard([&] {
            QSqlQuery(station).exec(QStringLiteral("drop table if exists ballast"));
            QSqlQuery(station).exec(QStringLiteral("alter table OFICIANTI set tablespace pg_default"));
            QSqlQuery(station).exec(QStringLiteral("drop tablespace if exists %1").arg(tablespace));
        });
        TestDb::exec(station, QStringLiteral("alter table OFICIANTI set tablespace %1").arg(tablespace));
        // Room to be made later: a table of its own there, dropped to free it.
        TestDb::exec(station, QStringLiteral("create table ballast (x text) tablespace %1").arg(tablespace));
        TestDb::exec(station, QStringLiteral("insert into ballast select repeat('x', 1000) from generate_series(1, 64)"));
        // Filled to the last byte by the table's own rows, largest first, so no
        // page keeps room for another (few of them: the station lists them all).
        int filler = 0;
        for (const int size : {255, 60, 10, 1}) {
            for (;;) {
                QSqlQuery q(station);
                if (!q.exec(QStringLiteral("insert into OFICIANTI (Oficianti, mdgomareoba) values ('%1', 'პასიური')")
                                .arg(QString(size, QChar(u'ბ'))))) {
                    QVERIFY2(q.lastError().nativeErrorCode() == QLatin1String("53100"), qPrintable(q.lastError().text()));
                    break;
                }
                QVERIFY2(++filler < 100000, "the tablespace never filled");
            }
        }
        const QString giorgi = QStringLiteral("გიორგი მამულაშვილი");
        startStation();
        QVERIFY2(m_main->isStarted(), qPrintable(Messages::shown().join(u'\n')));
        m_main->PageControl1->setCurrentIndex(3);
        Messages::clearShown();
        addWaiter(giorgi);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY2(containsAll(Messages::shown().constFirst(), FullWords).isEmpty(),
                 qPrintable(containsAll(Messages::shown().constFirst(), FullWords)));
        const QString active = QStringLiteral("select Oficianti from OFICIANTI where mdgomareoba = 'აქტიური' order by ID");
        const auto names = [&] {
            QSqlQuery q(station);
            QStringList out;
            if (q.exec(active))
                while (q.next())
                    out << q.value(0).toString();
            return out;
        };
        QCOMPARE(names(), (QStringList{Nino, Levan}));

        // Room made: the same write goes through, and every row stored before is there.
        TestDb::exec(station, QStringLiteral("drop table ballast"));
        Messages::clearShown();
        addWaiter(giorgi);
        QCOMPARE(Messages::shown(), QStringList{giorgi + AdminRules::ActivatedSuffix});
        QCOMPARE(names(), (QStringList{Nino, Levan, giorgi}));
        QCOMPARE(TestDb::scalar(station, QStringLiteral("select count(*) from OFICIANTI where mdgomareoba = 'პასიური'")).toInt(),
                 filler);
        m_main.reset();
        Connection::close();
    }
};

QTEST_MAIN(tst_storagefaults)
#include "tst_storagefaults.moc"
