/*
 * Writes a line distance into all blocks of a text document and repeats this whenever the
 * document, the spacing or the text changes.
 */
#include "App/Model/DocumentLineSpacing.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quorv {

DocumentLineSpacing::DocumentLineSpacing(QObject* parent) : QObject(parent) {}

void DocumentLineSpacing::setDocument(QQuickTextDocument* document)
{
    if (document_ == document)
        return;
    // Otherwise edits in the previous document would still trigger apply() on the new one.
    disconnect(contentsConnection_);
    document_ = document;
    if (document_)
        contentsConnection_ =
            connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &DocumentLineSpacing::apply);
    apply();
    emit documentChanged();
}

void DocumentLineSpacing::setSpacing(qreal spacing)
{
    if (spacing_ == spacing)
        return;
    spacing_ = spacing;
    apply();
    emit spacingChanged();
}

void DocumentLineSpacing::apply()
{
    if (!document_ || applying_)
        return;
    applying_ = true;
    QTextCursor cursor(document_->textDocument());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(spacing_, QTextBlockFormat::LineDistanceHeight);
    // Merging changes only the line height and keeps other block properties such as alignment; it
    // also makes the document report a change, which applying_ stops from recursing.
    cursor.mergeBlockFormat(format);
    applying_ = false;
}

} // namespace quorv
