// placeholder so the data layer has a translation unit
