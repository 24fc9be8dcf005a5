// The SVG module: SvgDrawing on Qt Svg, linking Qt only, so that nothing of
// the program's own state is duplicated in it.

#include "toolkit/appearance/SvgDrawing.h"

#include <QSvgRenderer>

namespace {

class Drawing final : public SvgDrawing {
public:
    explicit Drawing(const QString& file) : svg_(file) {}
    bool isValid() const override { return svg_.isValid(); }
    QSize defaultSize() const override { return svg_.defaultSize(); }
    void render(QPainter* painter, const QRectF& bounds) override { svg_.render(painter, bounds); }

private:
    QSvgRenderer svg_;
};

class Backend final : public SvgBackend {
public:
    std::unique_ptr<SvgDrawing> load(const QString& file) override { return std::make_unique<Drawing>(file); }
};

} // namespace

extern "C" Q_DECL_EXPORT SvgBackend* vq_svg_backend()
{
    static Backend backend;
    return &backend;
}
