#pragma once
// Detail lines waiting for the report's row fetch: one element class per layout and a keyed
// collection of them.
#include <memory>
#include <string>

#include "common/keyed_collection.h"

namespace reports {

// One detail line of the invoice, laser and cash receipt layouts; every value exactly as the
// request gives it.
struct Inv1DetailSig {
  std::string Ord;       // ordered quantity
  std::string Qty;       // shipped quantity
  std::string BO;        // back-ordered quantity
  std::string Line;      // product line code; "REM" marks a remark whose text is in Part
  std::string Part;      // part number or remark text
  std::string Desc;      // description
  std::string Cost;      // list price
  std::string Net;       // net price
  std::string Ext;       // extended amount
  std::string CR;        // credit mark beside the extended amount
  std::string LineName;  // product line name (cash receipt)
};

class InvoiceDetailsSig : public common::KeyedCollection<Inv1DetailSig> {
 public:
  // Builds a line, appends it without a key and returns it.
  std::shared_ptr<Inv1DetailSig> Add(std::string Ord, std::string Ship, std::string BO,
                                     std::string Line, std::string Part, std::string Desc,
                                     std::string Cost, std::string Net, std::string Ext,
                                     std::string CR, std::string LineName) {
    auto d = std::make_shared<Inv1DetailSig>(
        Inv1DetailSig{std::move(Ord), std::move(Ship), std::move(BO), std::move(Line),
                      std::move(Part), std::move(Desc), std::move(Cost), std::move(Net),
                      std::move(Ext), std::move(CR), std::move(LineName)});
    common::KeyedCollection<Inv1DetailSig>::Add(d);
    return d;
  }
};

// One requested service of the shop receipt. LineItem2 is never filled: the layout's second
// column stays empty.
struct ShopDet {
  std::string LineItem;
  std::string LineItem2;
};

class ShopDets : public common::KeyedCollection<ShopDet> {
 public:
  // Builds a service line from its text (the second text is not kept), appends it without a key
  // and returns it.
  std::shared_ptr<ShopDet> Add(std::string LineItem, std::string LineItem2) {
    (void)LineItem2;
    auto d = std::make_shared<ShopDet>(ShopDet{std::move(LineItem), {}});
    common::KeyedCollection<ShopDet>::Add(d);
    return d;
  }
};

// One line of the shop quote; every value exactly as the request gives it. "REM" in Line marks
// a remark whose text is in Part.
struct QuoteDtl {
  std::string Line;
  std::string Part;
  std::string Desc;
  std::string Qty;
  std::string Lst;
  std::string Net;
  std::string Ext;
  std::string ExtCR;
};

class QuoteDtls : public common::KeyedCollection<QuoteDtl> {
 public:
  // Builds a quote line, appends it without a key and returns it.
  std::shared_ptr<QuoteDtl> Add(std::string Line, std::string Part, std::string Desc,
                                std::string Qty, std::string Lst, std::string Net, std::string Ext,
                                std::string ExtCR) {
    auto d = std::make_shared<QuoteDtl>(QuoteDtl{std::move(Line), std::move(Part), std::move(Desc),
                                                 std::move(Qty), std::move(Lst), std::move(Net),
                                                 std::move(Ext), std::move(ExtCR)});
    common::KeyedCollection<QuoteDtl>::Add(d);
    return d;
  }
};

}  // namespace reports
