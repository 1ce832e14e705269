#pragma once

#include <QObject>
#include <memory>

#include "app/KAVFirewallRuleStore.h"

// Makes sure the firewall lets the program's executable through: an allow rule named
// after the executable is added unless one of that name already names the same path.
class KAVWinFireWall : public QObject
{
    Q_OBJECT
public:
    // Uses the platform's rule store (none on Linux).
    explicit KAVWinFireWall(QObject *parent = nullptr);
    KAVWinFireWall(std::unique_ptr<KAVFirewallRuleStore> store, QObject *parent = nullptr);
    ~KAVWinFireWall() override;

    bool isInitialised() const { return m_initialised; }

    // True when the last system call made succeeded; false at once without a policy.
    bool addApplicationRule(const QString &application, const QString &name);

private:
    std::unique_ptr<KAVFirewallRuleStore> m_store;
    bool m_initialised = false;
};
