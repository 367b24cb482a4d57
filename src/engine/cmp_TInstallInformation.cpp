/*
 * Holds the product identity, the uninstall-entry values and the registration details of the
 * install component, and registers their properties by name. TInstallInformation::Assign copies
 * its three strings from another instance. The file setters of TControlPanelExtensionInformation
 * store the pointer and then ask the holder for a free notification on that file, so the holder
 * hears when the file goes.
 */
#include "engine/cmp_TInstallInformation.h"

#include "script/cmp_TCustomInstallFile.h"

namespace wenmoor {

void TInstallInformation::Assign(const TPersistent& source) {
  if (auto* o = dynamic_cast<const TInstallInformation*>(&source)) {
    company_name_ = o->company_name_;
    product_name_ = o->product_name_;
    version_ = o->version_;
    return;
  }
  TPersistent::Assign(source);
}

void TControlPanelExtensionInformation::SetDisplayIcon(TCustomInstallFile* f) {
  display_icon_ = f;
  Link(f);
}

void TControlPanelExtensionInformation::SetReadMe(TCustomInstallFile* f) {
  read_me_ = f;
  Link(f);
}

// The link stays when a value changes: the other value may name the same file.
void TControlPanelExtensionInformation::Link(TCustomInstallFile* f) {
  // A null file, or an object built without a holder, links nothing.
  if (f && holder_) holder_->FreeNotification(f);
}

WENMOOR_REGISTER_CLASS(TInstallInformation) {
  c.Prop("CompanyName", &T::CompanyName, &T::SetCompanyName);
  c.Prop("ProductName", &T::ProductName, &T::SetProductName);
  c.Prop("Version", &T::Version, &T::SetVersion);
}

WENMOOR_REGISTER_CLASS(TControlPanelExtensionInformation) {
  c.Prop("Comments", &T::Comments, &T::SetComments);
  c.Prop("Contact", &T::Contact, &T::SetContact);
  c.Prop("DisplayIcon", &T::DisplayIcon, &T::SetDisplayIcon);
  c.Prop("HelpLink", &T::HelpLink, &T::SetHelpLink);
  c.Prop("HelpTelephone", &T::HelpTelephone, &T::SetHelpTelephone);
  c.Prop("ProductID", &T::ProductID, &T::SetProductID);
  c.Prop("ReadMe", &T::ReadMe, &T::SetReadMe);
  c.Prop("URLInfoAbout", &T::URLInfoAbout, &T::SetURLInfoAbout);
  c.Prop("URLUpdateInfo", &T::URLUpdateInfo, &T::SetURLUpdateInfo);
}

// Registers no properties: RegCompany and RegOwner are plain public fields.
WENMOOR_REGISTER_CLASS(TRegistrationInformation) {}

}  // namespace wenmoor
