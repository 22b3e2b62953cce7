#pragma once
// Line height for a multi-line text input: Qt's TextEdit has no lineHeight property, so every block of its
// document gets a proportional line height (1.5 gives 150 %), kept as the user types and pastes.

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace veloria {

class TextLineHeight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(qreal factor READ factor WRITE setFactor NOTIFY changed)

public:
    using QObject::QObject;

    QQuickTextDocument *document() const { return quickDocument; }
    void setDocument(QQuickTextDocument *value);
    qreal factor() const { return lineFactor; }
    void setFactor(qreal value);

signals:
    void changed();

private:
    void apply();

    QPointer<QQuickTextDocument> quickDocument;
    QPointer<QTextDocument> textDocument;
    QMetaObject::Connection contentsConnection;
    qreal lineFactor = 1.0;
    bool applying = false;
};

} // namespace veloria
