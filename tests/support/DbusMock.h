#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tapemill::test {

// A service made by one of python-dbusmock's templates, on a bus of the
// test's own, with what it was asked.
class DbusMock {
public:
    DbusMock(const QString& templateName, const QString& serviceName, const QString& objectPath);

    // Starts the service with the template's parameters (JSON, or none);
    // gives why it did not start, empty when it runs.
    QString start(const QString& parameters = {});

    const PrivateBus& bus() const { return m_bus; }

    // The arguments of each call of the method, oldest first.
    QList<QVariantList> calls(const QString& method);
    // Emits a signal of the service's object, as the real service would.
    void emitSignal(const QString& interface, const QString& name, const QString& signature,
                    const QVariantList& arguments);
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {});

private:
    QString m_template;
    QString m_service;
    QString m_path;
    PrivateBus m_bus;
    QDBusConnection m_observer{QString()};
};

} // namespace tapemill::test
