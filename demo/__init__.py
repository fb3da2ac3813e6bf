"""Demo portal and company site on loopback, for running and testing the client."""
