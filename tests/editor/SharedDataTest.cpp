#include "editor/SharedData.h"

#include <gtest/gtest.h>

using namespace corvel;

TEST (SharedData, OneStoreWhileAnyHolderLivesAndAFreshOneAfter)
{
    auto& holder = getSharedDataHolder();
    auto first = holder.getOrCreate();
    auto second = holder.getOrCreate();
    EXPECT_EQ (first.get(), second.get()) << "a second instance shares the store";
    EXPECT_EQ (first->getThreadName(), "TAVOGraphicUpdate");

    std::weak_ptr<SharedData> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired()) << "freed with the last holder";

    auto third = holder.getOrCreate();
    ASSERT_NE (third, nullptr);
    third->applyBrightnessContrast (0.25f, -0.1f, nullptr);
    EXPECT_FLOAT_EQ (third->getBrightness(), 0.25f);
    EXPECT_FLOAT_EQ (third->getContrast(), -0.1f);
}
