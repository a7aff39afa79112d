#pragma once
// The list navigator: first, prior, next and last on a row model's cursor.
// A button is disabled where it would not move the cursor. It is one stop
// of the tab order: with the focus, Left and Right pick a button (framed)
// and Space presses it.

#include <QPointer>
#include <QWidget>

class QToolButton;
class RowModel;

class TNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };

    explicit TNavigator(QWidget *parent = nullptr);

    void setModel(RowModel *model);
    QToolButton *button(Button which) const { return m_buttons[which]; }
    // What a click on the button does.
    void click(Button which);
    // The button that Space presses while the navigator has the focus.
    Button focusedButton() const { return m_focused; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateButtons();
    void placeFocusFrame();

    QPointer<RowModel> m_model;
    QToolButton *m_buttons[4] = {};
    Button m_focused = First;
    QWidget *m_focusFrame = nullptr;
};
