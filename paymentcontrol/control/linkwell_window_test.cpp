// The control's window as a host places it through IControlSite.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "paymentcontrol/control/linkwell.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;

ComPtr<IControlSite> SiteOf(const ComPtr<TLinkwell>& lw) {
  ComPtr<IControlSite> site;
  EXPECT_EQ(static_cast<ILinkwell*>(lw.get())->QueryInterface(IControlSite::iid,
                                                              reinterpret_cast<void**>(&site)),
            S_OK);
  return site;
}

TEST(LinkwellWindow, StaysThirtyTwoSquareWhateverTheHostAsks) {
  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<IControlSite> site = SiteOf(lw);
  ASSERT_TRUE(site);
  QWidget* form = nullptr;
  ASSERT_EQ(site->GetWidget(&form), S_OK);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->objectName(), "TLinkwellForm");
  EXPECT_EQ(form->windowTitle(), "LinkwellForm");
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  QWidget* again = nullptr;
  site->GetWidget(&again);
  EXPECT_EQ(again, form);  // one window per control

  // Alone, then inside a host's window whose layout stretches its children.
  form->resize(200, 120);
  EXPECT_EQ(form->size(), QSize(32, 32));
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  ASSERT_EQ(site->SetParentWidget(&host), S_OK);
  layout->addWidget(form);
  host.resize(400, 300);
  host.show();
  ASSERT_EQ(site->Shown(), S_OK);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->parentWidget(), &host);
  form->setGeometry(0, 0, 300, 300);
  EXPECT_EQ(form->size(), QSize(32, 32));
  host.resize(800, 600);
  layout->activate();
  EXPECT_EQ(form->size(), QSize(32, 32));

  auto* image = form->findChild<QLabel*>("Image1");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pos(), QPoint(0, 0));
  EXPECT_EQ(image->size(), image->pixmap().size());
}

TEST(LinkwellWindow, GoesWithTheControlOrWithTheHostsWindow) {
  QPointer<QWidget> form;
  {
    ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
    QWidget* w = nullptr;
    SiteOf(lw)->GetWidget(&w);
    form = w;
  }
  EXPECT_TRUE(form.isNull());  // released with the control

  ComPtr<TLinkwell> lw = makeObject<TLinkwell>();
  ComPtr<IControlSite> site = SiteOf(lw);
  {
    QWidget host;
    ASSERT_EQ(site->SetParentWidget(&host), S_OK);
  }  // the host's window deletes the control's window with it
  site.reset();
  lw.reset();  // and the control then has nothing left to delete
}

}  // namespace
}  // namespace paymentcontrol
