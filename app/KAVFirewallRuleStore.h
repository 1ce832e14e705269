#pragma once

#include <QString>

// The operating system's firewall rules as the start-up rule needs them. Each call
// answers whether the underlying system call succeeded.
class KAVFirewallRuleStore
{
public:
    virtual ~KAVFirewallRuleStore() = default;

    // Whether a firewall policy could be obtained at all.
    virtual bool hasPolicy() const = 0;
    // Opens the rule collection.
    virtual bool openRules() = 0;
    // Whether a rule of that name exists (the lookup's own failure is not reported).
    virtual bool ruleExists(const QString &name) = 0;
    // The application path the named rule lets through.
    virtual bool ruleApplication(const QString &name, QString *application) = 0;
    // Makes a new, empty rule object.
    virtual bool createRule() = 0;
    // Fills the rule made by createRule() (name, application, allow, enabled) and adds it.
    virtual bool addRule(const QString &name, const QString &application) = 0;
};

// Linux has no firewall that the program configures: there is no policy to obtain.
class KAVNoFirewallRuleStore : public KAVFirewallRuleStore
{
public:
    bool hasPolicy() const override { return false; }
    bool openRules() override { return false; }
    bool ruleExists(const QString &) override { return false; }
    bool ruleApplication(const QString &, QString *) override { return false; }
    bool createRule() override { return false; }
    bool addRule(const QString &, const QString &) override { return false; }
};
