/*
 * Adds a firewall allow rule for an application through a rule store: construction checks once for
 * a policy, and each add opens the rules, keeps a same-named rule already naming the path, else
 * creates and adds one.
 */
#include "app/KAVWinFireWall.h"

KAVWinFireWall::KAVWinFireWall(QObject *parent)
    : KAVWinFireWall(std::make_unique<KAVNoFirewallRuleStore>(), parent)
{
}

KAVWinFireWall::KAVWinFireWall(std::unique_ptr<KAVFirewallRuleStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    // False for a null store or one without a policy; every later add then fails at once.
    m_initialised = m_store && m_store->hasPolicy();
}

KAVWinFireWall::~KAVWinFireWall() = default;

bool KAVWinFireWall::addApplicationRule(const QString &application, const QString &name)
{
    if (!m_initialised)
        return false;

    bool lastOk = m_store->openRules();
    if (!lastOk)
        return false;

    if (m_store->ruleExists(name)) {
        QString existing;
        lastOk = m_store->ruleApplication(name, &existing);
        // A same-named rule naming another path falls through, so another rule of that name is
        // added.
        if (!lastOk || existing == application)
            return lastOk; // already let through (or the rule cannot be read)
    }

    lastOk = m_store->createRule();
    if (!lastOk)
        return false;
    return m_store->addRule(name, application);
}
