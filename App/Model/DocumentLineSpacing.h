// Extra space between the lines of a TextEdit, which has no line-height property of its own:
// every block of the edit's document gets `spacing` pixels of leading, again after each
// change of the text.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class DocumentLineSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The edit's `textDocument`.
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit DocumentLineSpacing(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

signals:
    void documentChanged();
    void spacingChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> document_;
    QMetaObject::Connection contentsConnection_;
    qreal spacing_ = 0;
    // Set while the formats are written, whose change signals come back here.
    bool applying_ = false;
};

} // namespace quorv
