#pragma once
// The list navigator: first, prior, next and last on a row model's cursor.
// A button is disabled where it would not move the cursor.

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateButtons();

    QPointer<RowModel> m_model;
    QToolButton *m_buttons[4] = {};
};
