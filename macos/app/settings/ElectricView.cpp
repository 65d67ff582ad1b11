#include "macos/app/settings/ElectricView.h"

#include <algorithm>
#include <cmath>

#include "macos/platform/Bundle.h"
#include "macos/platform/Color.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Image.h"

void ElectricView::awakeFromNib()
{
    initData();
    initialization();
}

void ElectricView::initData()
{
    maxVoltage_ = 4.163;
    minVoltage_ = 2.7;
    diffVoltage_ = std::fabs(maxVoltage_ - minVoltage_);
}

void ElectricView::initialization()
{
    addSubview(backView());
    addSubview(myImageView());
    widthConstraint_ = std::make_shared<LayoutConstraint>(LayoutConstraint{kInitialBarWidth});
    layoutBar();
    myImageView_->setFrame(bounds());
}

const std::shared_ptr<mk::View>& ElectricView::backView()
{
    if (!backView_) {
        backView_ = std::make_shared<mk::View>();
        backView_->setWantsLayer(true);
        backView_->layer()->setBackgroundColor(mk::Color::white());
    }
    return backView_;
}

const std::shared_ptr<mk::ImageView>& ElectricView::myImageView()
{
    if (!myImageView_) {
        myImageView_ = std::make_shared<mk::ImageView>();
        myImageView_->setImageScaling(mk::ImageView::kScaleAxesIndependently);
        const std::string path = mk::Bundle::main().pathForResource("electric_quantity", "png");
        if (!path.empty()) myImageView_->setImage(mk::Image::fromPNG(path));
    }
    return myImageView_;
}

std::vector<double>& ElectricView::electricDataSource()
{
    if (!electricDataSource_) electricDataSource_.emplace();
    return *electricDataSource_;
}

const std::vector<double>& ElectricView::electricArray()
{
    if (!electricArray_) {
        electricArray_ =
            std::vector<double>{3.351, 3.445, 3.537, 3.611, 3.675, 3.715, 3.755, 3.82, 3.903, 4.062};
    }
    return *electricArray_;
}

void ElectricView::setFrame(const mk::Rect& frame)
{
    mk::View::setFrame(frame);
    layoutBar();
    if (myImageView_) myImageView_->setFrame(bounds());
}

// Left edge and top inset in the view, bottom inset above its bottom, the constraint's width.
void ElectricView::layoutBar()
{
    if (!backView_ || !widthConstraint_) return;
    const double height = std::max(0.0, frame().height() - 2 * kBarInset);
    backView_->setFrame(mk::Rect(kBarInset, kBarInset, widthConstraint_->constant, height));
}

void ElectricView::setVoltage(double volts)
{
    voltage_ = volts;
    if (electricDataSource().size() < kSamplesBeforeThrottling) {
        takeSample(volts);
        return;
    }
    // A full window takes at most one sample a second.
    const mk::Date now = mk::Date::now();
    const bool due = lastDate_ && now.timeIntervalSinceDate(*lastDate_) > 1.0;
    if (due || !lastDate_) lastDate_ = now;
    if (due) takeSample(volts);
}

void ElectricView::takeSample(double volts)
{
    if (volts <= 0) {
        setProgress(0);
        return;
    }
    if (volts <= minVoltage_) return;
    std::vector<double>& samples = electricDataSource();
    const bool dropped = samples.size() >= kMaxSamples;
    if (dropped) samples.erase(samples.begin());
    samples.push_back(volts);
    if (samples.size() < kSamplesBeforeShowing && !dropped) return;
    double sum = 0;
    for (double sample : samples) sum += double(float(sample));
    setProgress(progressWithAverageValue(sum / double(samples.size())));
}

void ElectricView::clear()
{
    electricDataSource().clear();
    setProgress(0);
}

double ElectricView::progressWithAverageValue(double average)
{
    const std::vector<double>& steps = electricArray();
    for (size_t i = 0; i < steps.size(); ++i) {
        const double step = double(float(steps[i]));
        const bool stop =
            (i == 0 && step > average) || step - average > 0.001 || std::fabs(step - average) < 0.0001;
        if (stop) return double(std::max<size_t>(i, 1)) / 10.0;
    }
    return 1.0;
}

void ElectricView::setProgress(double value)
{
    // Tenths by arithmetic: a number printed and read back as text would follow the locale's decimal
    // mark.
    const double shown = value < 0 ? 0.0 : value > 1 ? 1.0 : std::round(value * 10.0) / 10.0;
    progress_.store(shown);
    const std::weak_ptr<mk::View> weak = weak_from_this();
    mk::DispatchQueue::main().async([weak, shown] {
        const std::shared_ptr<ElectricView> self = std::static_pointer_cast<ElectricView>(weak.lock());
        if (!self || !self->widthConstraint_) return;
        const bool low = shown < 0.1 || std::fabs(shown - 0.1) < 0.0001;
        self->backView()->layer()->setBackgroundColor(low ? mk::Color::redColor() : mk::Color::greenColor());
        self->widthConstraint_->constant = shown * kFullBarWidth;
        self->layoutBar();
    });
}
