// Stamping the exporting software and the export time into the document information.
#include "services/pdf/document_info.h"

#include <cstdio>
#include <ctime>

namespace kest {

// Formats a time as a PDF date and writes it, with the software name, into the information
// dictionary reached from the trailer. The dictionary is edited in place, so entries not set here
// survive.
std::string pdf_date(std::chrono::system_clock::time_point time) {
  std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // tm counts years from 1900 and months from 0, hence the additions: 5 March 2024, 07:08:09 gives
  // "D:20240305070809Z".
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

void stamp_document_info(QPDF& pdf, const std::string& software,
                         std::chrono::system_clock::time_point now) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  // Formatted once, so a document without dates gets identical creation and modification times.
  const std::string date = pdf_date(now);
  info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(software));
  info.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
  if (!info.hasKey("/Creator")) {
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(software));
  }
  if (!info.hasKey("/CreationDate")) {
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
  }
}

}  // namespace kest
