#include "shell/dbgrid.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "app/kelvorau.h"
#include "data/clock.h"
#include "data/formats.h"
#include "data/datamodule.h"
#include "floorplan/floorplan.h"
#include "orders/settlement.h"
#include "shell/inputerror.h"
#include "orders/konsignaciapas.h"
#include "orders/shekveta.h"
#include "orders/tanxis_gadaxda_winaswar.h"
#include "billing/billprintout.h"
#include "office/spreadsheet.h"
#include "data/datasource.h"
#include "tests/office/officetesting.h"
#include "tests/support/fiscalsim.h"
#include "tests/support/orderwindow.h"
#include "tests/support/screens.h"
#include "tests/support/globals.h"
#include "tests/support/testdb.h"
#include "billing/fiscalexchange.h"
#include "data/connection.h"
#include "data/setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Screens::whenModal;
using namespace std::chrono_literals;

namespace {

// Whether the fiscal exchange tells a command the driver took without answering
// ("unknown") from one it withdrew.
template <typename Exchange>
constexpr bool tellsUnknown = requires
{
    Exchange::StatusUnknown;
};

}  // namespace

class tst_settlement : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<TKelvora> m_main;
    QSqlDatabase m_station;
    bool m_answer = true;
    QTemporaryDir m_fiscal;  // the fiscal driver's command and answer files

    Tshekvetebi* order() const { return forms().shekvetebi; }

    // Table 4 holds order 42: lines worth 200 in all, still in the kitchen's hands.
    void fill()
    {
        TestDb::exec(m_station, QStringLiteral("update Parametres set COMMAND = '%1', ANSWER = '%2'")
                                    .arg(m_fiscal.filePath(QStringLiteral("command.txt")),
                                         m_fiscal.filePath(QStringLiteral("answer.txt"))));
        TestDb::exec(m_station, QStringLiteral("insert into OFICIANTI (Oficianti, mdgomareoba) values ('ნინო', 'აქტიური')"));
        TestDb::exec(m_station, QStringLiteral("insert into busytable (TableNum, Busy, USERNUM, OFICIANT) "
                                               "values (4, 1, 42, 'ნინო')"));
        TestDb::exec(m_station, QStringLiteral(
                                    "insert into Shekvetebi (Kerdzi_N, Kerdzi_DAS, GFASI, Raodenoba, OFFICIANT, TableNum, "
                                    "USERNUM, STATUSI, povari, Tarigi) values "
                                    "(1, 'მწვადი', 30, 5, 'ნინო', 4, 42, 2, 1, '2026-05-02'), "
                                    "(2, 'ღვინო', 25, 2, 'ნინო', 4, 42, 0, 0, '2026-05-02'), "
                                    "(3, 'ხაჭაპური', 12, 1, 'ნინო', 5, 41, 1, 1, '2026-05-02')"));
    }

    void openTable(int table, const std::function<void()>& inside) { OrderWindow::openTable(m_main.get(), table, inside); }

    QString fiscalFile(const char* name) const { return m_fiscal.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<FiscalSim> startDriver(const QStringList& extra = {})
    {
        auto sim = std::make_unique<FiscalSim>(fiscalFile("command.txt"), fiscalFile("answer.txt"),
                                               fiscalFile("journal.txt"), extra);
        return sim->isWatching() ? std::move(sim) : nullptr;
    }

    double tableValue(const char* column)
    {
        return TestDb::scalar(m_station, QStringLiteral("select %1 from busytable where TableNum = 4")
                                             .arg(QLatin1String(column)))
            .toDouble();
    }

    int creditRows() { return TestDb::scalar(m_station, QStringLiteral("select count(*) from nisiebi")).toInt(); }

    // The bill printed through the shipped template on a real office.
    struct BillOffice
    {
        OfficeTesting::TestOffice office;
        OfficeTesting::RecordingOffice recording{office.office()};
        BillOffice()
        {
            setSpreadsheetApplication(&recording);
            setTemplateFolder(QFileInfo(OfficeTesting::shippedTemplate(BillPrintout::TemplateName)).absolutePath());
        }
        ~BillOffice()
        {
            setSpreadsheetApplication(nullptr);
            setTemplateFolder(QString());
        }
    };

    QList<QVariantList> lines(int order)
    {
        QSqlQuery q(m_station);
        q.exec(QStringLiteral("select STATUSI, momsaxureoba from Shekvetebi where USERNUM = %1 order by ID").arg(order));
        QList<QVariantList> out;
        while (q.next())
            out << QVariantList{q.value(0).toInt(), q.value(1).toDouble()};
        return out;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void init()
    {
        m_answer = true;
        Messages::intercept([this](const QString&) { return m_answer; });
        Formats::setDecimalSeparator(u'.');
        Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(22, 40)));
        for (const char* name : {"command.txt", "answer.txt", "journal.txt"})
            QFile::remove(fiscalFile(name));
        m_db = std::make_unique<TestDb>(TestDb::currentEngine());
        m_station = m_db->openStation(QStringLiteral("station_check"));
        fill();
        m_main = OrderWindow::showMainWindow();
        QVERIFY(m_main->isVisible());
    }

    void cleanup()
    {
        order()->setFiscalTiming(std::nullopt);
        TestSupport::closeStation(m_main, m_station, m_db);
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<double>("stamped");
        QTest::newRow("with service") << true << 10.0;
        QTest::newRow("without service") << false << 0.0;
    }
    void clearing()
    {
        QFETCH(bool, service);
        QFETCH(double, stamped);
        openTable(4, [&] {
            order()->CheckBox2->setChecked(service);
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
            QVERIFY(!order()->isVisible());
        });
        order()->CheckBox2->setChecked(true);
        QCOMPARE(Messages::shown(), QStringList{QStringLiteral("ნამდვილად გსურთ სუფრის ალაგება?")});
        QCOMPARE(lines(42), (QList<QVariantList>{{100, stamped}, {100, stamped}}));
        QCOMPARE(lines(41), (QList<QVariantList>{{1, 0.0}}));  // another order untouched
        QSqlQuery row(m_station);
        row.exec(QStringLiteral("select Busy, USERNUM, GadaxdiliTanxa from busytable where TableNum = 4"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 0);
        QCOMPARE(row.value(1).toInt(), -1);
        QCOMPARE(row.value(2).toDouble(), 0.0);
        QCOMPARE(TestDb::scalar(m_station, QStringLiteral("select count(*) from nisiebi")).toInt(), 0);
        QVERIFY(!m_main->floorPlan->picture(4)->property("busy").toBool());
    }

    void answeringNoOrAnEmptyOrderClearsNothing()
    {
        m_answer = false;
        openTable(4, [&] { QTest::mouseClick(order()->Button1, Qt::LeftButton); });
        QCOMPARE(TestDb::scalar(m_station, QStringLiteral("select Busy from busytable where TableNum = 4")).toInt(), 1);
        Messages::clearShown();
        openTable(6, [&] { QTest::mouseClick(order()->Button1, Qt::LeftButton); });
        QVERIFY(Messages::shown().isEmpty());  // no question for an empty order
    }

    void credit_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::addColumn<double>("owed");
        QTest::newRow("with the service amount") << true << 220.0;
        QTest::newRow("without it") << false << 200.0;
    }
    void credit()
    {
        QFETCH(bool, withService);
        QFETCH(double, owed);
        openTable(4, [&] {
            QVERIFY(!order()->CheckBox1->isChecked());  // unticked each time the window opens
            order()->CheckBox1->setChecked(true);
            whenModal([&] {
                Tkonsignacia* d = forms().konsignacia;
                QCOMPARE(d->Label5->text(), QStringLiteral("42"));
                QCOMPARE(d->Label6->text(), QStringLiteral("200.00"));
                QCOMPARE(d->Label7->text(), QStringLiteral("220.00"));
                QCOMPARE(d->Label8->text(), QStringLiteral("0.00"));
                QCOMPARE(d->Label9->text(), QStringLiteral("220.00"));
                QVERIFY(d->CheckBox1->isChecked());
                d->Edit1->setText(QStringLiteral("გიორგი მაისურაძე"));
                d->CheckBox1->setChecked(withService);
                QTest::mouseClick(d->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
        });
        QSqlQuery q(m_station);
        q.exec(QStringLiteral("select FN, whois, nisia, USERNUM, tarigi from nisiebi"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("გიორგი მაისურაძე"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("კლიენტი"));
        QCOMPARE(q.value(2).toDouble(), owed);
        QCOMPARE(q.value(3).toString(), QStringLiteral("42"));
        QCOMPARE(q.value(4).toDate(), QDate(2026, 5, 2));
        QVERIFY(!q.next());
        // The lines take the order window's service choice, not the credit's.
        QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}}));
    }

    void prepaymentReplacesAndClearingResetsIt()
    {
        auto prepay = [this](const QString& keys) {
            whenModal([keys] {
                TTANXIS_GADAXDA* d = forms().TANXIS_GADAXDA;
                d->Edit1->clear();
                QTest::keyClicks(d->Edit1, keys);
                QTest::mouseClick(d->Button1, Qt::LeftButton);
                if (d->isVisible())
                    d->reject();
            });
            QTest::mouseClick(order()->Button2, Qt::LeftButton);
        };
        openTable(4, [&] {
            prepay(QStringLiteral("50"));
            QCOMPARE(order()->DBText2->text(), QStringLiteral("50.00"));
            prepay(QStringLiteral("20,5"));
            QCOMPARE(order()->DBText2->text(), QStringLiteral("20.50"));
            prepay(QStringLiteral("."));  // refused: stays 20.5
            QCOMPARE(Messages::shown().size(), 1);
        });
        QCOMPARE(TestDb::scalar(m_station, QStringLiteral("select GadaxdiliTanxa from busytable where TableNum = 4"))
                     .toDouble(),
                 20.5);
        openTable(4, [&] {
            QCOMPARE(order()->DBText2->text(), QStringLiteral("20.50"));
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
        });
        QCOMPARE(TestDb::scalar(m_station, QStringLiteral("select GadaxdiliTanxa from busytable where TableNum = 4"))
                     .toDouble(),
                 0.0);
    }
    // A prepayment that means nothing is refused before anything is written,
    // through the dialog (text pasted past its key filter) and through the rule.
    void aPrepaymentThatMeansNothingIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("negative") << QStringLiteral("-10") << QStringList{QStringLiteral("უარყოფითი")};
        QTest::newRow("no number") << QStringLiteral(".") << QStringList{QStringLiteral("რიცხვი")};
        QTest::newRow("too large") << QStringLiteral("1234567890123456") << QStringList{QStringLiteral("ძალიან დიდია")};
    }
    void aPrepaymentThatMeansNothingIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, words);
        TestDb::exec(m_station, QStringLiteral("update busytable set GadaxdiliTanxa = 50 where TableNum = 4"));
        openTable(4, [&] {
            whenModal([&] {
                TTANXIS_GADAXDA* d = forms().TANXIS_GADAXDA;
                d->Edit1->setText(typed);
                QTest::mouseClick(d->Button1, Qt::LeftButton);
                QVERIFY(d->isVisible());  // kept open for mending
                d->reject();
            });
            QTest::mouseClick(order()->Button2, Qt::LeftButton);
            QCOMPARE(order()->DBText2->text(), QStringLiteral("50.00"));
        });
        QCOMPARE(Messages::shown().size(), 1);
        for (const QString& w : words)
            QVERIFY2(Messages::shown().constFirst().contains(w), qPrintable(Messages::shown().constFirst()));
        QCOMPARE(tableValue("GadaxdiliTanxa"), 50.0);
        // The rule itself refuses it too.
        QVERIFY_THROWS_EXCEPTION(InputError, Settlement::savePrepayment(*forms().DM, QStringLiteral("4"), typed));
        QCOMPARE(tableValue("GadaxdiliTanxa"), 50.0);
    }

    // The bill through the shipped template on a real office, its total sent to
    // the driver simulator from the printer button, and again when the table is
    // cleared (with service): only what the button did not register goes to the
    // driver the second time, while each printout gives its two copies.
    void theBillRegistersOnlyWhatIsNotYetRegistered_data()
    {
        QTest::addColumn<bool>("buttonService");
        QTest::addColumn<QString>("firstService");
        QTest::addColumn<QString>("firstTotal");
        QTest::addColumn<QStringList>("registered");
        QTest::newRow("the same bill twice") << true << "მომსახურება 10%"
                                             << "220.00" << QStringList{"220.00"};
        QTest::newRow("service added for the clearing")
            << false << "მომსახურება 0%"
            << "200.00" << QStringList{"200.00", "20.00"};
    }
    void theBillRegistersOnlyWhatIsNotYetRegistered()
    {
        QFETCH(bool, buttonService);
        QFETCH(QString, firstService);
        QFETCH(QString, firstTotal);
        QFETCH(QStringList, registered);
        const auto driver = startDriver();
        QVERIFY(driver);
        BillOffice bill;

        openTable(4, [&] {
            QCOMPARE(order()->ComboBox1->currentText(), QStringLiteral("ნინო"));
            order()->CheckBox2->setChecked(buttonService);
            QTest::mouseClick(order()->SpeedButton2, Qt::LeftButton);
            QVERIFY(!forms().DM->shekvetebi_s->controlsDisabled());  // the line grid released
            QCOMPARE(forms().DM->shekvet->recNo(), 1);               // on the last line
            QVERIFY(order()->isVisible());
            QCOMPARE(tableValue("FiskaluriTanxa"), registered.first().toDouble());
            order()->CheckBox2->setChecked(true);
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
        });
        QCOMPARE(Messages::shown(), QStringList{QStringLiteral("ნამდვილად გსურთ სუფრის ალაგება?")});
        const QString book = QStringLiteral("new ") + BillPrintout::TemplateName;
        QCOMPARE(bill.recording.log, (QStringList{book, "print", "print", "close", book, "print", "print", "close"}));
        QCOMPARE(bill.office.prints().size(), 4);
        QCOMPARE(driver->amounts(), registered);
        QCOMPARE(tableValue("FiskaluriTanxa"), 0.0);  // cleared with the table

        QCOMPARE(bill.office.shown().size(), 2);
        const OfficeTesting::Sheet first(bill.office.shown()[0]);
        const OfficeTesting::Sheet second(bill.office.shown()[1]);
        QVERIFY2(second.isValid(), qPrintable(second.error()));
        QCOMPARE(second.text(QStringLiteral("D3")), QStringLiteral("ნინო"));
        QCOMPARE(second.text(QStringLiteral("C6")), QStringLiteral("მწვადი"));
        QCOMPARE(second.text(QStringLiteral("C7")), QStringLiteral("ღვინო"));
        // Two lines: the footer starts at row 10.
        QCOMPARE(first.text(QStringLiteral("C11")), firstService);
        QCOMPARE(first.text(QStringLiteral("E12")), firstTotal);
        QCOMPARE(second.text(QStringLiteral("C11")), QStringLiteral("მომსახურება 10%"));
        QCOMPARE(second.text(QStringLiteral("E11")), QStringLiteral("20.00"));
        QCOMPARE(second.text(QStringLiteral("E12")), QStringLiteral("220.00"));
        QCOMPARE(second.text(QStringLiteral("E14")), QStringLiteral("შეკვეთა 42"));
        QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}}));
    }

    // A driver that gives no good answer: the waiter is told after the printer
    // button; a sale the driver may have taken is not sent again on clearing,
    // one it certainly did not register is.
    void aDriverWithoutAGoodAnswer_data()
    {
        QTest::addColumn<bool>("driverRuns");
        QTest::addColumn<QStringList>("driverOptions");
        QTest::addColumn<bool>("mayBeRegistered");
        QTest::addColumn<int>("exchanges");  // what the driver took in all
        QTest::newRow("no driver") << false << QStringList{} << false << 0;
        QTest::newRow("refused") << true << QStringList{"--code", "99"} << false << 2;
        QTest::newRow("taken, never answered") << true << QStringList{"--no-answer"} << true << 1;
        QTest::newRow("answered too late") << true << QStringList{"--delay", "1500"} << true << 1;
    }
    void aDriverWithoutAGoodAnswer()
    {
        QFETCH(bool, driverRuns);
        QFETCH(QStringList, driverOptions);
        QFETCH(bool, mayBeRegistered);
        QFETCH(int, exchanges);
        if (mayBeRegistered && !tellsUnknown<FiscalExchange>)
            QSKIP("the fiscal exchange does not yet tell a command the driver took from one it withdrew");
        std::unique_ptr<FiscalSim> driver;
        if (driverRuns) {
            driver = startDriver(driverOptions);
            QVERIFY(driver);
        }
        BillOffice bill;
        const QString question = QStringLiteral("ნამდვილად გსურთ სუფრის ალაგება?");
        const QString notRegistered = Settlement::FiscalNotRegisteredText.arg(QStringLiteral("220.00"));
        openTable(4, [&] {
            order()->setFiscalTiming(FiscalExchange::Timing{20ms, 10});
            QTest::mouseClick(order()->SpeedButton2, Qt::LeftButton);
            QCOMPARE(Messages::shown(), QStringList{mayBeRegistered ? Settlement::FiscalUnknownText.arg(QStringLiteral("220.00"))
                                                                    : notRegistered});
            QCOMPARE(tableValue("FiskaluriTanxa"), mayBeRegistered ? 220.0 : 0.0);
            Messages::clearShown();
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
            QVERIFY(!order()->isVisible());
        });
        const QStringList told = mayBeRegistered ? QStringList{question} : QStringList{question, notRegistered};
        QCOMPARE(Messages::shown(), told);
        QCOMPARE(bill.office.prints().size(), 4);  // the paper comes out all the same
        QTest::qWait(1800);                        // a late answer has come by now
        QCOMPARE(driverRuns ? driver->amounts().size() : 0, exchanges);
        QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}}));
    }

    void anEmptyOrderPrintsNothing()
    {
        setTemplateFolder(QFileInfo(OfficeTesting::shippedTemplate(BillPrintout::TemplateName)).absolutePath());
        const auto restore = qScopeGuard([] { setTemplateFolder(QString()); });
        OfficeTesting::TestOffice office;
        OfficeTesting::RecordingOffice recording(office.office());
        setSpreadsheetApplication(&recording);
        const auto stop = qScopeGuard([] { setSpreadsheetApplication(nullptr); });
        openTable(6, [&] { QTest::mouseClick(order()->SpeedButton2, Qt::LeftButton); });
        QVERIFY(recording.log.isEmpty());
        QVERIFY(Messages::shown().isEmpty());
    }

    // Another station adds a dish to the order after the waiter pressed clear:
    // the bill and the credit hold the lines shown, the new line stays open on
    // the busy table with the same order number and its prepayment, and the
    // waiter is told. Clearing again closes the rest and frees the table.
    void aDishAddedAfterTheBillStaysOpen()
    {
        TestDb::exec(m_station, QStringLiteral("update busytable set GadaxdiliTanxa = '20' where TableNum = 4"));
        openTable(4, [&] {
            order()->CheckBox1->setChecked(true);
            whenModal([&] {
                TestDb::exec(m_station, QStringLiteral(
                                            "insert into Shekvetebi (Kerdzi_N, Kerdzi_DAS, GFASI, Raodenoba, OFFICIANT, "
                                            "TableNum, USERNUM, STATUSI, povari, Tarigi) values "
                                            "(3, 'ხაჭაპური', 12, 1, 'ნინო', 4, 42, 1, 1, '2026-05-02')"));
                Tkonsignacia* d = forms().konsignacia;
                d->Edit1->setText(QStringLiteral("გიორგი"));
                QTest::mouseClick(d->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
            QVERIFY(order()->isVisible());
            QCOMPARE(order()->DBGrid2->model()->rowCount(), 3);  // the new dish shows
            QCOMPARE(Messages::shown(), (QStringList{QStringLiteral("ნამდვილად გსურთ სუფრის ალაგება?"),
                                                     Settlement::LinesLeftOpenText}));
            QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}, {1, 0.0}}));
            QCOMPARE(tableValue("Busy"), 1.0);
            QCOMPARE(tableValue("USERNUM"), 42.0);
            QCOMPARE(tableValue("GadaxdiliTanxa"), 20.0);
            // The client owes the bill less the 20 paid in advance.
            QCOMPARE(TestDb::scalar(m_station, QStringLiteral("select nisia from nisiebi")).toDouble(), 200.0);

            order()->CheckBox1->setChecked(false);
            order()->CheckBox2->setChecked(false);
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
            QVERIFY(!order()->isVisible());
        });
        order()->CheckBox2->setChecked(true);
        // The lines closed first keep their rate.
        QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}, {100, 0.0}}));
        QCOMPARE(tableValue("Busy"), 0.0);
        QCOMPARE(tableValue("USERNUM"), -1.0);
        QCOMPARE(tableValue("GadaxdiliTanxa"), 0.0);
        QCOMPARE(creditRows(), 1);
        QVERIFY(!m_main->floorPlan->picture(4)->property("busy").toBool());
    }

    // The clearing fails after the credit was chosen (the database refuses to
    // close the lines): nothing of it stays, and settling again writes the
    // credit once.
    void aFailedClearingLeavesNoCredit()
    {
        const bool pg = m_db->engine() == Engine::PostgreSQL;
        const auto refuse = [&] {
            if (pg) {
                TestDb::exec(m_station, QStringLiteral("create function refuse_stamp() returns trigger as "
                                                       "$$ begin raise exception 'stamp refused'; end $$ language plpgsql"));
                TestDb::exec(m_station, QStringLiteral("create trigger refuse_stamp before update on Shekvetebi "
                                                       "for each row execute function refuse_stamp()"));
            } else {
                TestDb::exec(m_station, QStringLiteral("create trigger refuse_stamp before update on Shekvetebi "
                                                       "begin select raise(abort, 'stamp refused'); end"));
            }
        };
        const auto settle = [&](const std::function<void()>& whileAsked) {
            order()->CheckBox1->setChecked(true);
            whenModal([&] {
                whileAsked();
                Tkonsignacia* d = forms().konsignacia;
                d->Edit1->setText(QStringLiteral("გიორგი"));
                QTest::mouseClick(d->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(order()->Button1, Qt::LeftButton);
        };
        openTable(4, [&] {
            settle(refuse);
            QVERIFY(order()->isVisible());
            QCOMPARE(Messages::shown().size(), 2);
            QVERIFY2(Messages::shown().last().contains(QStringLiteral("stamp refused")), qPrintable(Messages::shown().last()));
            QCOMPARE(creditRows(), 0);
            QCOMPARE(tableValue("Busy"), 1.0);
            QCOMPARE(lines(42), (QList<QVariantList>{{2, 0.0}, {0, 0.0}}));

            TestDb::exec(m_station, QStringLiteral("drop trigger refuse_stamp") + (pg ? QStringLiteral(" on Shekvetebi") : QString()));
            settle([] {});
            QVERIFY(!order()->isVisible());
        });
        QCOMPARE(creditRows(), 1);
        QCOMPARE(tableValue("Busy"), 0.0);
        QCOMPARE(lines(42), (QList<QVariantList>{{100, 10.0}, {100, 10.0}}));
    }

    // A database made before the registered amount was kept gets the column,
    // 0 on every row, when the program opens it; opening it again changes nothing.
    void anOlderDatabaseGetsTheRegisteredAmount()
    {
        Connection::close();
        TestDb::exec(m_station, QStringLiteral("alter table busytable drop column FiskaluriTanxa"));
        TDM* dm = forms().DM;
        for (int opening = 0; opening < 2; ++opening) {
            Connection::close();
            dm->busytables->reopen({{QStringLiteral("TB"), 4}});
            QVERIFY(dm->busytables->fieldIndex(QStringLiteral("FiskaluriTanxa")) >= 0);
            QCOMPARE(dm->busytables->asMoney(QStringLiteral("FiskaluriTanxa")), Money());
            QCOMPARE(tableValue("FiskaluriTanxa"), 0.0);
        }
    }
};

QTEST_MAIN(tst_settlement)
#include "tst_settlement.moc"
