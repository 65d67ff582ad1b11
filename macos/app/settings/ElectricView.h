// A small battery gauge: the picture "electric_quantity" over a coloured bar whose length shows the
// remote's charge, from a running average of battery voltages. Set up by awakeFromNib when an interface
// resource makes it. Voltages may come from any one thread; the bar changes on the main queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "macos/platform/Date.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/Nib.h"
#include "macos/platform/View.h"

class ElectricView : public mk::View, public mk::NibObject {
public:
    // The bar's width as its layout constraint holds it; the bar is laid out with this constant.
    struct LayoutConstraint {
        double constant = 0;
    };

    static constexpr double kBarInset = 4.0;
    static constexpr double kInitialBarWidth = 10.0;
    static constexpr double kFullBarWidth = 24.0;
    static constexpr size_t kSamplesBeforeShowing = 11;
    static constexpr size_t kSamplesBeforeThrottling = 20;
    static constexpr size_t kMaxSamples = 100;

    using mk::View::View;

    // What the interface-resource loader calls once it has made the view: initData, then initialization.
    void awakeFromNib() override;
    void initData();
    // Adds the bar and, on top of it, the battery picture.
    void initialization();

    void setVoltage(double volts);
    // Drops every sample and shows 0.
    void clear();
    void setProgress(double value);
    double progressWithAverageValue(double average);

    void setFrame(const mk::Rect& frame) override;

    double progress() const { return progress_.load(); }
    double voltage() const { return voltage_; }
    const std::shared_ptr<mk::View>& backView();
    const std::shared_ptr<mk::ImageView>& myImageView();
    const std::shared_ptr<LayoutConstraint>& widthConstraint() const { return widthConstraint_; }
    std::vector<double>& electricDataSource();
    double maxVoltage() const { return maxVoltage_; }
    double minVoltage() const { return minVoltage_; }
    double diffVoltage() const { return diffVoltage_; }
    const std::vector<double>& electricArray();
    double lastAverage() const { return lastAverage_; }
    const std::optional<mk::Date>& lastDate() const { return lastDate_; }

private:
    void takeSample(double volts);
    void layoutBar();

    std::atomic<double> progress_{0.0};
    double voltage_ = 0.0;
    std::shared_ptr<mk::View> backView_;
    std::shared_ptr<mk::ImageView> myImageView_;
    std::shared_ptr<LayoutConstraint> widthConstraint_;
    std::optional<std::vector<double>> electricDataSource_;
    double maxVoltage_ = 0.0;
    double minVoltage_ = 0.0;
    double diffVoltage_ = 0.0;
    std::optional<std::vector<double>> electricArray_;
    double lastAverage_ = 0.0;
    std::optional<mk::Date> lastDate_;
};
