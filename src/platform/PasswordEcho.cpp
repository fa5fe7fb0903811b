#include "platform/PasswordEcho.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

namespace lodrin {
namespace {

class StarPasswordStyle : public QProxyStyle
{
public:
    StarPasswordStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void showStars(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // A widget does not own the style it is given: the edit takes it as a child.
    auto *style = new StarPasswordStyle;
    style->setParent(edit);
    edit->setStyle(style);
}

} // namespace lodrin
