#pragma once
// Names shared by the stored record of model objects: exception names, the error domain and the name of the
// feature that holds a class's plain coded properties.

inline constexpr const char* kQRVNModelUnknownClassException = "QRVNModelUnknownClassException";
inline constexpr const char* kQRVNModelUnsupportedFeatureException = "QRVNModelUnsupportedFeatureException";
inline constexpr const char* kQRVNModelUnsupportedVersionNumberException = "QRVNModelUnsupportedVersionNumberException";
inline constexpr const char* kQRVNModelErrorDomain = "com.Quorvane.Model.ErrorDomain";
inline constexpr const char* kCodedPropertiesFeature = "_codedProperties";

// Error codes of kQRVNModelErrorDomain.
enum QRVNModelErrorCode : long long {
    QRVNModelErrorGeneral = 0,
    QRVNModelErrorUnknownClass = 1,
    QRVNModelErrorUnsupportedFeature = 2,
    QRVNModelErrorUnsupportedVersion = 3,
};
