#pragma once

#include <QColor>
#include <QWidget>

namespace korvanel {

// A filled shape with a 1-px black outline: a rounded rectangle or a circle filling its square.
class Shape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(bool circle READ circle WRITE setCircle)

  public:
    explicit Shape(QWidget *parent = nullptr);

    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor &color);
    bool circle() const { return circle_; }
    void setCircle(bool circle);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QColor brush_ = Qt::white;
    bool circle_ = false;
};

} // namespace korvanel
