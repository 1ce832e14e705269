/*
 * Tests KAVWinFireWall's application rule against FakeStore, an in-memory rule store that the test
 * hands over by unique_ptr. FakeStore logs each call and can be told to fail one of them by name.
 * Each data row gives the existing rules as name=application pairs, the call to fail, the expected
 * result and the rule count afterwards. After a success, a second firewall over the same list must
 * add nothing. Two more cases check a store without a policy and a firewall built without a store.
 */
#include "app/KAVWinFireWall.h"
#include "support/TestSupport.h"

namespace {

// A rule store in memory that can be told to fail one call.
struct FakeStore : KAVFirewallRuleStore
{
    struct Rule { QString name, application; };
    // Points at a list owned by the test, so the test can still count rules after the store moves
    // into the firewall, and a second store can share them.
    QList<Rule> *rules;
    bool policy = true;
    // Compared by exact call name; an empty text fails no call.
    QString failing; // name of the call that fails
    // Gets each call's name except hasPolicy, in call order, so a test can prove no call happened.
    QStringList calls;

    explicit FakeStore(QList<Rule> *r) : rules(r) {}
    bool hasPolicy() const override { return policy; }
    bool openRules() override { calls << "openRules"; return failing != "openRules"; }
    bool ruleExists(const QString &name) override
    {
        calls << "ruleExists";
        for (const Rule &r : *rules)
            if (r.name == name)
                return true;
        return false;
    }
    // Answers from the last matching entry, and addRule appends, so a rule added later answers for
    // its name. A failing or unmatched call returns false without writing app.
    bool ruleApplication(const QString &name, QString *app) override
    {
        calls << "ruleApplication";
        if (failing == "ruleApplication")
            return false;
        // the newest rule of that name answers
        for (auto it = rules->crbegin(); it != rules->crend(); ++it)
            if (it->name == name) {
                *app = it->application;
                return true;
            }
        return false;
    }
    bool createRule() override { calls << "createRule"; return failing != "createRule"; }
    bool addRule(const QString &name, const QString &app) override
    {
        calls << "addRule";
        if (failing == "addRule")
            return false;
        rules->append({name, app});
        return true;
    }
};

} // namespace

class TestFirewall : public QObject
{
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QStringList>("existing"); // name=application pairs
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rulesAfter");
        const QString app = "C:\\Tools\\RirEdur.exe";
        QTest::newRow("first start adds") << QStringList() << "" << true << 1;
        QTest::newRow("same path: nothing added") << QStringList{"RirEdur.exe=" + app} << "" << true << 1;
        // An old rule of the same name with another path is kept, and a second rule with the new
        // path is added, giving two.
        QTest::newRow("moved: second rule") << QStringList{"RirEdur.exe=D:\\Old\\RirEdur.exe"} << "" << true << 2;
        QTest::newRow("other rule names") << QStringList{"Other.exe=" + app} << "" << true << 2;
        QTest::newRow("rules unreadable") << QStringList() << "openRules" << false << 0;
        // Reading the existing rule fails, so the call reports false and the count stays at 1.
        QTest::newRow("rule unreadable") << QStringList{"RirEdur.exe=x"} << "ruleApplication" << false << 1;
        QTest::newRow("no rights to add") << QStringList() << "addRule" << false << 0;
        QTest::newRow("cannot create") << QStringList() << "createRule" << false << 0;
    }
    void rules()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, failing);
        QFETCH(bool, result);
        QFETCH(int, rulesAfter);
        QList<FakeStore::Rule> rules;
        // The name is the text before the first '=' and the application is everything after it.
        for (const QString &e : existing)
            rules.append({e.section('=', 0, 0), e.section('=', 1)});
        auto store = std::make_unique<FakeStore>(&rules);
        store->failing = failing;
        KAVWinFireWall fw(std::move(store));
        QVERIFY(fw.isInitialised());
        QCOMPARE(fw.addApplicationRule("C:\\Tools\\RirEdur.exe", "RirEdur.exe"), result);
        QCOMPARE(rules.size(), rulesAfter);
        // A second start from the same place adds nothing more.
        if (result) {
            // The new store has no failing call, and in the "moved" row the newest rule of the
            // name already holds the new path, so the count must not grow.
            auto again = std::make_unique<FakeStore>(&rules);
            KAVWinFireWall fw2(std::move(again));
            QVERIFY(fw2.addApplicationRule("C:\\Tools\\RirEdur.exe", "RirEdur.exe"));
            QCOMPARE(rules.size(), rulesAfter);
        }
    }

    void withoutPolicyNothingIsAttempted()
    {
        QList<FakeStore::Rule> rules;
        auto store = std::make_unique<FakeStore>(&rules);
        store->policy = false;
        // Kept before the move so the call log can be read while fw holds the store.
        FakeStore *raw = store.get();
        KAVWinFireWall fw(std::move(store));
        QVERIFY(!fw.addApplicationRule("/usr/bin/sorvane", "sorvane"));
        // Without a policy, not even openRules is called.
        QVERIFY(raw->calls.isEmpty());
        QVERIFY(rules.isEmpty());
    }

    void linuxHasNoFirewallToConfigure()
    {
        // Built with no store, it reports not initialised and refuses the rule.
        KAVWinFireWall fw;
        QVERIFY(!fw.isInitialised());
        QVERIFY(!fw.addApplicationRule("/usr/bin/sorvane", "sorvane"));
    }
};

SORVANE_TEST_MAIN(TestFirewall)
#include "tst_firewall.moc"
