# Shared build helpers. Areas add their own functions here as they need them.
